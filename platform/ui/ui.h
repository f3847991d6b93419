// The UI components behaviours use: canvas, widget rectangles, text and images.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

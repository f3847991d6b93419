// SPDX-License-Identifier: MIT
// The UI components behaviours use: canvas, widget rectangles, text, images and
// buttons, and where a pointer lands among them.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

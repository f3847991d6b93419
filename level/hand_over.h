// SPDX-License-Identifier: MIT
// Whether the intro has handed the car over to the driver: the level controller's driving
// controls are shown. A scene without a level controller (the proving ground) has no intro.
#pragma once

bool drivingHandedOver();

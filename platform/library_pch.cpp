// SPDX-License-Identifier: MIT
// The libraries' shared precompiled header is built with this source's flags.

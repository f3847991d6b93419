// SPDX-License-Identifier: MIT
// The object the shared test header is precompiled for; it has nothing of its own.

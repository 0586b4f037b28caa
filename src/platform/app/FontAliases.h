#pragma once

// The forms name Windows fonts (Tahoma, MS Sans Serif, Segoe UI) at pixel sizes and lay their
// captions out for them. Where such a font is absent, this makes fontconfig resolve it to a
// free font of the same or close metrics, so that the captions fit as laid out:
// Tahoma from Debian's fonts-wine, MS Sans Serif to that Tahoma (wine's own MS Sans Serif
// has bitmaps at 13, 16 and 20 pixels only) and Segoe UI to Open Sans.
// Call it before the first font is resolved (Qt reads fontconfig's fonts once); throws
// Exception when fontconfig refuses the configuration.
void installFontAliases();

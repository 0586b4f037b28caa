#include "app/FontAliases.h"

#include "app/Exception.h"

#include <fontconfig/fontconfig.h>

namespace {

// Debian's fonts-wine keeps its fonts out of the system's font folders; of them only
// Tahoma is taken, so that wine's Courier, Symbol or System never stand in for another font.
// An alias binds the same as the named family, after it: an installed original still wins.
constexpr char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
  <selectfont>
    <acceptfont><glob>/usr/share/wine/fonts/tahoma*.ttf</glob></acceptfont>
    <rejectfont><glob>/usr/share/wine/fonts/*</glob></rejectfont>
  </selectfont>
  <alias binding="same">
    <family>MS Sans Serif</family>
    <accept><family>Tahoma</family></accept>
  </alias>
  <alias binding="same">
    <family>Segoe UI</family>
    <accept><family>Open Sans</family></accept>
  </alias>
</fontconfig>
)";

}  // namespace

void installFontAliases()
{
    // A fresh configuration, read from the usual files and then from ours, replaces the
    // current one: fontconfig applies a folder and the fonts' selection only when it first
    // lists a configuration's fonts.
    FcConfig* config = FcInitLoadConfig();
    if (!config)
        throw Exception(QStringLiteral("The font configuration cannot be read"));
    const bool loaded = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue)
                        && FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
    if (!loaded)
        throw Exception(QStringLiteral("The font aliases cannot be loaded"));
}

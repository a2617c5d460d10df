/*
 * Derives a brush's short name by lower-casing its asset name.
 */
#include "game/brush_item.h"

#include "support/text/text_util.h"

std::string BrushItem::GetShortName() const { return Nivo::Txt::LowerInvariant(name()); }

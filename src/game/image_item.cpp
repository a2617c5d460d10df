/*
 * Derives the short name from the id on each call, storing nothing.
 */
#include "game/image_item.h"

#include "support/text/text_util.h"

std::string ImageItem::GetShortName() const { return Nivo::Txt::LowerInvariant(id); }

// RegisterPublisherTypes: puts the SDK glue's components in the type
// registry so that scene files can name them.
#pragma once

void RegisterPublisherTypes();

#pragma once

// Registers the layer classes of the document (TGR32_CoreLayer::RegisterClass) under their class names. Called
// once, on the first lookup of a layer class by name.
void RegisterBuiltinLayerClasses();

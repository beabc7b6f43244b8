#pragma once

class TWPlimsorMain;

// The layer property command (the "Свойства" items, the strip's properties button and a double click in the editing
// area) on the window's active layer: nothing while the window is busy or without an active page and layer. A
// locked layer first shows "Слой заблокирован" (TFormCheckLock); it goes on only when the user unlocked it there.
// Then by the layer's class:
// - a photo opens "Свойства изображения" (its shape page with AShapePage), an empty photo slot the open-image
//   dialog instead, whose file fills the slot;
// - a text, shape or clipart layer opens its own dialog, on tab ATab when that is one of its tabs (-1: the default);
// - any other layer: nothing.
// Afterwards the window's menus and strip follow the layer.
void DoProperty(TWPlimsorMain& AMain, int ATab = -1, bool AShapePage = false);

#pragma once

class TWPlimsorMain;

// The page-size dialog run from the window: the catalogue of page presets loaded for it, the window brought up to
// date afterwards (menus, page previews, zoom fitted, view repainted).
void ZelRunPageSize(TWPlimsorMain& AMain);

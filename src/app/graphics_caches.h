#pragma once

namespace handbook {

// The graphics libraries keep compiled shaders on disk, by default in the user's shared cache
// folder: Mesa's cache goes to the program's own cache folder instead (programCacheFolder(), in
// its "mesa_shader_cache"), which spares compiling the same shaders at every start; Qt's own
// cache, which cannot be moved, is off (it holds two small programs, compiled in a moment). A
// variable the user set for either stays as it is. Call before the application object exists.
void keepGraphicsCachesInProgramFolder();

} // namespace handbook

# The generator's sources, shared by its native target (tools/skingen) and by the cross build,
# which compiles it with the build machine's compiler (skin/CMakeLists.txt).
set(VANDREL_SKINGEN_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(VANDREL_SKINGEN_SOURCES
    Atlas.cpp Canvas.cpp ControlArt.cpp ElementWriter.cpp FrameArt.cpp Glyphs.cpp GridArt.cpp
    MenuArt.cpp Palette.cpp SkinBuild.cpp main.cpp)

# Draws the installer's pictures from the saver's own frames with a native render-frames: the
# welcome and finish pages' side picture (a spiral galaxy) and the header's (the whole ringed
# planet), one of each for every size in SIDE_SIZES and HEADER_SIZES (WxH, comma-separated),
# as OUT/side-WxH.bmp and OUT/header-WxH.bmp, and OUT/pictures.nsh, which puts them all into the
# installer's plug-in folder under those names, taken from the folder TAKEN_FROM (where the
# packaging copies them with the source's time). Run with cmake -DRENDER_FRAMES=...
# -DSIDE_SIZES=... -DHEADER_SIZES=... -DOUT=<folder> -DTAKEN_FROM=<folder> -P make_pictures.cmake;
# needs ImageMagick's convert.
if(NOT EXISTS "${RENDER_FRAMES}")
  message(FATAL_ERROR "No render-frames at ${RENDER_FRAMES}: build the native tree first "
    "(scripts/build-native), or set PELLINSCR_RENDER_FRAMES")
endif()
find_program(CONVERT convert REQUIRED)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${OUT})
run(${RENDER_FRAMES} --points 40000 --frame 2448 --ticks 2345678 --out ${OUT}/galaxy.pgm)
# A view with the ring wide open and the moon clear above the planet.
run(${RENDER_FRAMES} --points 60000 --frame 9416 --ticks 27000 --out ${OUT}/planet.pgm)

# Each picture is drawn from the 480 x 480 frame at its own size, never scaled from another. A
# frame shrunk averages the light of the points that fall into each pixel, in linear light, so
# that the cloud stays as smooth and as bright as on screen rather than breaking into blocks.
# shrink(<frame> <w>x<h> <out>): the frame (after the options in ARGN) shrunk to fit w x h.
function(shrink frame size out)
  set(${out} ${frame} ${ARGN} -colorspace RGB -filter Triangle -resize ${size}
      -colorspace sRGB PARENT_SCOPE)
endfunction()

set(nsh "; Made by make_pictures.cmake: puts each picture into the plug-in folder.\n")
string(APPEND nsh "!macro ExtractPictures\n")
string(REPLACE "," ";" side_sizes "${SIDE_SIZES}")
string(REPLACE "," ";" header_sizes "${HEADER_SIZES}")
foreach(size IN LISTS side_sizes)
  string(REGEX REPLACE ".*x" "" height ${size})
  # The galaxy fills the height as it does at 314 pixels in a 320-pixel frame; a frame that would
  # be shrunk by less than a twentieth is taken as it is, a point to a pixel.
  math(EXPR side "(${height} * 320 + 157) / 314")
  if(side GREATER 456)
    set(galaxy ${OUT}/galaxy.pgm)
  else()
    shrink(${OUT}/galaxy.pgm ${side}x${side} galaxy)
  endif()
  run(${CONVERT} ${galaxy} -gravity center -crop ${size}+0+0 +repage BMP3:${OUT}/side-${size}.bmp)
  string(APPEND nsh "    File \"/oname=$PLUGINSDIR\\side-${size}.bmp\" \"${TAKEN_FROM}/side-${size}.bmp\"\n")
endforeach()
# The header shows the whole ringed planet, moon and all: the frame cut to what is lit, shrunk to
# fit the header's height less a margin above and below, on black from end to end.
foreach(size IN LISTS header_sizes)
  string(REGEX REPLACE "x.*" "" width ${size})
  string(REGEX REPLACE ".*x" "" height ${size})
  math(EXPR margin "(${height} + 10) / 20")
  math(EXPR fit_width "${width} - 2 * ${margin}")
  math(EXPR fit_height "${height} - 2 * ${margin}")
  shrink(${OUT}/planet.pgm ${fit_width}x${fit_height} planet -trim +repage)
  run(${CONVERT} ${planet} -background black -gravity center -extent ${size}
      BMP3:${OUT}/header-${size}.bmp)
  string(APPEND nsh "    File \"/oname=$PLUGINSDIR\\header-${size}.bmp\" \"${TAKEN_FROM}/header-${size}.bmp\"\n")
endforeach()
string(APPEND nsh "!macroend\n")
file(WRITE ${OUT}/pictures.nsh "${nsh}")

# Draws the installer's pictures from the saver's own frames with a native render-frames:
# the welcome and finish pages' side picture (164 x 314, a spiral galaxy) and the header's
# (150 x 57, a torus knot at its right end), as the BMP files the installer takes. Run with
# cmake -DRENDER_FRAMES=... -DOUT=<folder> -P make_pictures.cmake; needs ImageMagick's convert.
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

run(${RENDER_FRAMES} --points 20000 --frame 2448 --ticks 2345678 --out ${OUT}/galaxy.pgm)
run(${RENDER_FRAMES} --points 4000 --frame 5520 --ticks 6000 --out ${OUT}/knot.pgm)
# Shrunk by keeping the brightest pixel of each block, as the saver's own small preview does, so
# that single points stay lit.
run(${CONVERT} ${OUT}/galaxy.pgm -statistic Maximum 2x2 -sample 320x320 -gravity center
  -crop 164x314+0+0 +repage BMP3:${OUT}/side.bmp)
run(${CONVERT} ${OUT}/knot.pgm -statistic Maximum 9x9 -sample 57x57 -background black
  -gravity east -extent 150x57 BMP3:${OUT}/header.bmp)

# Installs the shared image library's component into a fresh folder, builds
# RasterInstallConsumer.cc against that folder alone and runs it on a BMP.
# -DBUILD=<build folder> -DSOURCE=<source folder> -DCXX=<compiler> -DFLAGS=<compile flags> -DLDFLAGS=<link flags>
set(prefix ${BUILD}/raster-install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component raster --prefix ${prefix}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the image library's component does not install")
endif()
file(GLOB_RECURSE library ${prefix}/libterravue-raster.so)
if(NOT library)
  message(FATAL_ERROR "no libterravue-raster.so installed")
endif()
get_filename_component(libdir ${library} DIRECTORY)
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
separate_arguments(ldflags UNIX_COMMAND "${LDFLAGS}")
execute_process(COMMAND ${CXX} ${flags} -std=c++20 -I${prefix}/include/terravue
                        ${SOURCE}/tests/raster/RasterInstallConsumer.cc -o ${prefix}/consumer
                        -L${libdir} -lterravue-raster -Wl,-rpath,${libdir} ${ldflags}
                RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a program does not build against the installed library:\n${errors}")
endif()
execute_process(COMMAND ${prefix}/consumer ${SOURCE}/tests/data/bmpsuite/g/rgb24.bmp
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "127x64\n")
  message(FATAL_ERROR "the installed library does not decode: ${rc} ${out}${errors}")
endif()

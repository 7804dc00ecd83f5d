# Installs the shared image library's component into a fresh folder, builds
# RasterInstallConsumer.cc against that folder alone, checks that it calls every
# member the library exports, and runs it on a BMP.
# -DBUILD=<build folder> -DSOURCE=<source folder> -DCXX=<compiler> -DFLAGS=<compile flags> -DLDFLAGS=<link flags>
# -DNM=<nm>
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
# The members the library defines out of line for the installed classes, against
# those the consumer takes from it. Private members, which no other program can
# call, are named here; any other member left uncalled fails the check (so does a
# member the consumer calls and the library lacks: the consumer does not link).
set(private_members
    "CExifReader::ApplyTag(" "CExifReader::ConvertValue(" "CExifReader::Get16(" "CExifReader::Get32("
    "CExifReader::ReadComment(" "CExifReader::ReadDirectory(" "CExifReader::ReadFrameHeader("
    "CExifReader::SetError(" "CRasterImageJPG::ApplyResolution(" "CRasterImageJPG::CopyJpegFields("
    "CRasterImageJPG::DecodeBody(" "CRasterImageJPG::EncodeBody(" "CRasterImageJPG::RunDecode("
    "CRasterImageJPG::RunEncode(")
set(classes "(CRasterImage|CRasterImageJPG|CRasterStream|CRasterFileStream|CRasterMemStream|CExifReader)")
execute_process(COMMAND ${NM} -DC --defined-only ${library} OUTPUT_VARIABLE exported RESULT_VARIABLE rc1)
execute_process(COMMAND ${NM} -C --undefined-only ${prefix}/consumer OUTPUT_VARIABLE used RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "nm cannot read the library or the consumer")
endif()
string(REGEX MATCHALL " T ${classes}::[^\n]*" exported "${exported}")
string(REGEX MATCHALL " U ${classes}::[^\n]*" used "${used}")
list(TRANSFORM exported REPLACE "^ T " "")
list(TRANSFORM used REPLACE "^ U " "")
list(LENGTH exported count)
if(count LESS 200)
  message(FATAL_ERROR "the library exports only ${count} members of the image classes")
endif()
set(uncalled)
foreach(member IN LISTS exported)
  list(FIND used "${member}" at)
  if(NOT at EQUAL -1)
    continue()
  endif()
  set(private FALSE)
  foreach(name IN LISTS private_members)
    string(FIND "${member}" "${name}" found)
    if(found EQUAL 0)
      set(private TRUE)
    endif()
  endforeach()
  if(NOT private)
    list(APPEND uncalled "${member}")
  endif()
endforeach()
if(uncalled)
  list(REMOVE_DUPLICATES uncalled)
  list(JOIN uncalled "\n  " text)
  message(FATAL_ERROR "exported members the consumer does not call:\n  ${text}")
endif()

execute_process(COMMAND ${prefix}/consumer ${SOURCE}/tests/data/bmpsuite/g/rgb24.bmp
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "127x64\n")
  message(FATAL_ERROR "the installed library does not decode: ${rc} ${out}${errors}")
endif()

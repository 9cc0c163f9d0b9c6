# ctest helper: stages `cmake --install` of BUILD_DIR under a scratch DESTDIR with prefix /usr and
# checks that everything the desktop expects is where Debian looks for it, and nothing more.
# Run as: cmake -DBUILD_DIR=<build> -DSTAGE=<scratch dir> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
# cmake --install rewrites the build tree's install_manifest.txt, which `make uninstall` reads:
# keep the one of a real installation.
set(manifest ${BUILD_DIR}/install_manifest.txt)
if(EXISTS ${manifest})
  file(COPY_FILE ${manifest} ${STAGE}.manifest)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(EXISTS ${STAGE}.manifest)
  file(RENAME ${STAGE}.manifest ${manifest})
else()
  file(REMOVE ${manifest})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  usr/bin/velmora
  usr/share/applications/velmora.desktop
  usr/share/metainfo/io.github.velmora.Velmora.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/velmora.svg
  usr/share/velmora/samples/morning.mp3
  usr/share/velmora/samples/morning.txt
  usr/share/velmora/samples/morning.lrc
  usr/share/man/man1/velmora.1.gz
  usr/share/doc/velmora/copyright
  usr/share/doc/velmora/changelog.gz)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/velmora.png)
endforeach()

file(GLOB_RECURSE got LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT got)
list(SORT expected)
if(NOT got STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${got})
  set(extra ${got})
  list(REMOVE_ITEM extra ${expected})
  message(FATAL_ERROR "installed tree differs.\n missing: ${missing}\n unexpected: ${extra}")
endif()

# Each PNG must really be of its folder's size, or icon themes scale it or skip it.
foreach(size 16 24 32 48 64 128 256)
  file(READ ${STAGE}/usr/share/icons/hicolor/${size}x${size}/apps/velmora.png head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "${size}x${size}/apps/velmora.png is ${w}x${h}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
list(LENGTH got n)
message(STATUS "install layout ok: ${n} files")

# ctest helper: validates the launcher. desktop-file-validate exits 0 on some errors ("will be
# fatal in the future"), so its output is read too; then the keys the package relies on are checked.
# Run as: cmake -DVALIDATE=<desktop-file-validate> -DFILE=<velmora.desktop> -P CheckDesktopFile.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${VALIDATE} ${FILE} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR out MATCHES ": (error|warning)")
  message(FATAL_ERROR "desktop-file-validate:\n${out}")
endif()

file(STRINGS ${FILE} lines)
set(want "Type=Application" "Name=Velmora" "Exec=velmora" "Icon=velmora" "Terminal=false")
foreach(line IN LISTS want)
  if(NOT line IN_LIST lines)
    message(FATAL_ERROR "${FILE}: no line \"${line}\"")
  endif()
endforeach()
list(FILTER lines INCLUDE REGEX "^Categories=")
foreach(category Education Audio AudioVideo)
  if(NOT lines MATCHES "[=;]${category};")
    message(FATAL_ERROR "${FILE}: category ${category} missing from ${lines}")
  endif()
endforeach()

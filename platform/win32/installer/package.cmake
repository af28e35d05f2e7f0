# Packs the Windows program (cmake -P, called by the windows_packages target): stages the stripped
# figurine.exe, LICENSE.txt, README.txt and, when GUIDE names a file, user-guide.html, with the
# line ends Windows editors expect, then builds the MSI from the staged files and zips them.
foreach(var WIXL STRIP VERSION EXE LICENSE README ICON WXS STAGE MSI ZIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "package.cmake needs -D${var}=...")
  endif()
endforeach()

set(folder ${STAGE}/Figurine)  # the zip's one top folder
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${folder})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${status}")
  endif()
endfunction()

function(copy_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

run(${STRIP} -o ${folder}/figurine.exe ${EXE})
copy_text(${LICENSE} ${folder}/LICENSE.txt)
file(COPY_FILE ${ICON} ${STAGE}/figurine.ico)  # the Apps & Features icon: in the MSI, not installed
set(guide_option)
if(GUIDE)
  file(COPY_FILE ${GUIDE} ${folder}/user-guide.html)
  set(guide_option -D GuidePath=Figurine/user-guide.html)
endif()

# wixl takes the files' paths relative to where it runs.
file(REMOVE ${MSI} ${ZIP})
run(${CMAKE_COMMAND} -E chdir ${STAGE} ${WIXL} -a x64 -D Version=${VERSION} -D ExePath=Figurine/figurine.exe
    -D LicensePath=Figurine/LICENSE.txt -D IconPath=figurine.ico ${guide_option} -o ${MSI} ${WXS})

copy_text(${README} ${folder}/README.txt)
run(${CMAKE_COMMAND} -E chdir ${STAGE} ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip Figurine)

# Installs the build into a temporary prefix, builds the example against the installed package
# (find_package, then pkg-config) and checks that each build reads the sample picture.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

function(expect_payload program)
  execute_process(COMMAND ${program} ${EXAMPLE_DIR}/boarding-pass-548x144.grey 548 144
    RESULT_VARIABLE status OUTPUT_VARIABLE payload ERROR_VARIABLE err)
  set(expected "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100")
  if(NOT status EQUAL 0 OR NOT payload STREQUAL expected)
    message(FATAL_ERROR "${program}: status ${status}, payload '${payload}' ${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed include/kelvaro/kelvaro.h include/kelvaro/picture_view.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_payload(${WORK_DIR}/build/read_picture)

file(GLOB_RECURSE pc_files ${prefix}/*/kelvaro.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND pkg-config --cflags --libs kelvaro OUTPUT_VARIABLE flags
  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know kelvaro")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} ${EXAMPLE_DIR}/main.cpp ${flags} -o ${WORK_DIR}/read_picture_pc)
expect_payload(${WORK_DIR}/read_picture_pc)

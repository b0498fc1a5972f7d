# Installs the build into a temporary prefix, builds the example (C++) and a C program against the
# installed package (find_package, then pkg-config) and checks that each build reads the sample
# picture. The programs run with the prefix's libraries only, as after an installation.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(libdir ${prefix}/${LIBDIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

function(expect_payload program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${program} ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE payload ERROR_VARIABLE err)
  set(expected "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100")
  if(NOT status EQUAL 0 OR NOT payload STREQUAL expected)
    message(FATAL_ERROR "${program}: status ${status}, payload '${payload}' ${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed include/kelvaro/kelvaro.h include/kelvaro/picture_view.h include/kelvaro/picture.h
        include/kelvaro/kelvaro_c.h include/kelvaro/picture_file.h include/kelvaro/version.h)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(grey ${EXAMPLE_DIR}/boarding-pass-548x144.grey 548 144)
expect_payload(${WORK_DIR}/build/read_picture ${grey})

run(${CMAKE_COMMAND} -S ${C_CONSUMER_DIR} -B ${WORK_DIR}/c-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/c-build)
expect_payload(${WORK_DIR}/c-build/c_consumer ${SAMPLE})

# pkg-config: no -std flag of ours may override the consumer's, here C++23 and C11.
file(GLOB_RECURSE pc_files ${prefix}/*/kelvaro.pc)
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
function(pkg_flags variable)
  execute_process(COMMAND pkg-config ${ARGN} OUTPUT_VARIABLE flags RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR flags MATCHES "-std=")
    message(FATAL_ERROR "pkg-config ${ARGN}: status ${status}, '${flags}'")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()
# With the static archives alone, a link through pkg-config asks for what they need.
file(GLOB shared ${libdir}/libkelvaro.so)
set(static_only "")
if(NOT shared)
  set(static_only --static)
endif()
pkg_flags(flags --cflags --libs ${static_only} kelvaro)
run(${CXX} -std=c++23 ${EXAMPLE_DIR}/main.cpp ${flags} -o ${WORK_DIR}/read_picture_pc)
expect_payload(${WORK_DIR}/read_picture_pc ${grey})
pkg_flags(flags --cflags --libs ${static_only} kelvaro-loader)
run(${CC} -std=c11 ${C_CONSUMER_DIR}/main.c ${flags} -o ${WORK_DIR}/c_consumer_pc)
expect_payload(${WORK_DIR}/c_consumer_pc ${SAMPLE})
pkg_flags(static_flags --static --libs kelvaro-loader)
if(NOT static_flags MATCHES "-pthread" OR NOT static_flags MATCHES "-lgif")
  message(FATAL_ERROR "pkg-config --static lacks what a static link needs: ${static_flags}")
endif()

# Helpers that give every project target the same warnings, and give the
# toolkit-free core a second, sanitised build for its tests (on Linux: mingw-w64 has no
# sanitisers, so a Windows build has the plain one alone).

# Warnings are errors for the project's developers and CI (scripts/test.sh turns this on), not
# for someone who only builds the programs with another compiler or other flags.
option(ZR_WERROR "Treat compiler warnings as errors" OFF)
set(ZR_WARNINGS -Wall -Wextra -Wpedantic)
if(ZR_WERROR)
    list(APPEND ZR_WARNINGS -Werror)
endif()
set(ZR_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
# The sanitised variants are for the tests alone: optimised as the sanitisers advise, which
# also halves their compile time against the release build's -O3.
set(ZR_SANITIZED_OPTIMISATION -O1)

function(zr_warnings target)
    target_compile_options(${target} PRIVATE ${ZR_WARNINGS})
endfunction()

# zr_core_library(NAME SOURCES ... [DEPS ...])
# Builds NAME and NAME_san (the same sources under ASan and UBSan). DEPS are
# other core libraries; the sanitised variant links their sanitised variants.
function(zr_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_LIBS" ${ARGN})
    # The sanitised variant serves the tests alone.
    set(variants "")
    if(ZR_BUILD_TESTS AND NOT WIN32)
        list(APPEND variants "_san")
    endif()
    # What a ThreadSanitizer build of a test takes in (zr_tsan_test).
    set(sources "")
    foreach(source ${ARG_SOURCES})
        get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND sources ${absolute})
    endforeach()
    set_property(GLOBAL PROPERTY ZR_SOURCES_${name} ${sources})
    set_property(GLOBAL PROPERTY ZR_DEPS_${name} ${ARG_DEPS})
    set_property(GLOBAL PROPERTY ZR_SYSTEM_LIBS_${name} ${ARG_SYSTEM_LIBS})
    foreach(variant "" ${variants})
        set(t ${name}${variant})
        add_library(${t} STATIC ${ARG_SOURCES})
        target_include_directories(${t} PUBLIC ${PROJECT_SOURCE_DIR})
        target_compile_features(${t} PUBLIC cxx_std_20)
        zr_warnings(${t})
        foreach(dep ${ARG_DEPS})
            target_link_libraries(${t} PUBLIC ${dep}${variant})
        endforeach()
        target_link_libraries(${t} PUBLIC ${ARG_SYSTEM_LIBS})
        if(variant STREQUAL "_san")
            target_compile_options(${t} PUBLIC ${ZR_SANITIZERS} ${ZR_SANITIZED_OPTIMISATION})
            target_link_options(${t} PUBLIC ${ZR_SANITIZERS})
            # Built for the tests that link it; a library whose tests run the program in a
            # child process instead (PLAIN_ONLY) is not built twice for nothing.
            set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        endif()
    endforeach()
endfunction()

# zr_discover_gtests(TARGET TEST_PREFIX PREFIX [DISCOVERY_TIMEOUT SECONDS]
#                    [ENVIRONMENT NAME=VALUE...] [FIXTURES_REQUIRED FIXTURE...]
#                    [PROPERTIES NAME VALUE...])
# gtest_discover_tests, with every ENVIRONMENT entry and every fixture reaching every test. The
# module flattens the lists given in its PROPERTIES (CMake 3.25), so there a second variable
# would silently become the name of a property; here the discovered tests get these two lists
# from a script ctest reads after the one that lists them.
function(zr_discover_gtests target)
    cmake_parse_arguments(ARG "" "TEST_PREFIX;DISCOVERY_TIMEOUT"
        "ENVIRONMENT;FIXTURES_REQUIRED;PROPERTIES" ${ARGN})
    if(NOT ARG_DISCOVERY_TIMEOUT)
        set(ARG_DISCOVERY_TIMEOUT 60)
    endif()
    string(MAKE_C_IDENTIFIER "zr_tests_${ARG_TEST_PREFIX}${target}" list)
    gtest_discover_tests(${target} TEST_PREFIX "${ARG_TEST_PREFIX}" TEST_LIST ${list}
        DISCOVERY_TIMEOUT ${ARG_DISCOVERY_TIMEOUT} PROPERTIES ${ARG_PROPERTIES})
    set(properties "")
    foreach(property ENVIRONMENT FIXTURES_REQUIRED)
        if(ARG_${property})
            string(APPEND properties " ${property} [==[${ARG_${property}}]==]")
        endif()
    endforeach()
    if(properties)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_properties.cmake)
        file(WRITE ${script}
            "if(${list})\n"
            "    set_tests_properties(\${${list}} PROPERTIES${properties})\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()

# zr_core_test(NAME [PLAIN_ONLY] SOURCES ... LIBS ...)
# One GoogleTest executable per folder, run twice by ctest: plain and sanitised. PLAIN_ONLY:
# once, for tests that run a program rather than the code in their own process. In a Windows
# build: plain, run under Wine twice, in code page 936 and in 1252 (zr_wine_gtests).
function(zr_core_test name)
    cmake_parse_arguments(ARG "PLAIN_ONLY" "" "SOURCES;LIBS" ${ARGN})
    set(variants plain san)
    if(ARG_PLAIN_ONLY OR WIN32)
        set(variants plain)
    endif()
    foreach(kind ${variants})
        if(kind STREQUAL "san")
            set(variant "_san")
        else()
            set(variant "")
        endif()
        set(t ${name}${variant})
        add_executable(${t} ${ARG_SOURCES})
        zr_warnings(${t})
        foreach(lib ${ARG_LIBS})
            target_link_libraries(${t} PRIVATE ${lib}${variant})
        endforeach()
        target_link_libraries(${t} PRIVATE GTest::gtest GTest::gtest_main)
        if(variant STREQUAL "_san")
            set(prefix "san.")
        else()
            set(prefix "")
        endif()
        if(WIN32)
            zr_wine_gtests(${t} TEST_PREFIX "${name}."
                ENVIRONMENT ZR_TEST_BINARY_DIR=${CMAKE_BINARY_DIR})
        else()
            zr_discover_gtests(${t} TEST_PREFIX "${prefix}${name}."
                ENVIRONMENT LC_ALL=C.UTF-8 ZR_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}
                            XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${t}-state)
        endif()
    endforeach()
endfunction()

# zr_qt_test(NAME SOURCES ... LIBS ...)
# One Qt Test executable per folder. Each source file FooTest.cpp holds one test class,
# TFooTest, registered with ZR_REGISTER_QTEST; ctest runs each class as its own test, on the
# offscreen platform with a fixed locale. The build fails when the registered classes and
# the file names disagree, so no class goes unrun.
function(zr_qt_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/common/QtTestMain.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
    zr_warnings(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    set(classes "")
    foreach(source ${ARG_SOURCES})
        get_filename_component(base ${source} NAME_WE)
        if(source MATCHES "Test\\.cpp$")
            list(APPEND classes T${base})
        endif()
    endforeach()
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${name} --expect-classes ${classes}
        COMMENT "Checking that ctest runs every test class of ${name}" VERBATIM)
    foreach(class ${classes})
        add_test(NAME ${name}.${class} COMMAND ${name} ${class})
        set_tests_properties(${name}.${class} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${class}-config;XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${class}-state"
            TIMEOUT 300)
    endforeach()
endfunction()

# zr_tsan_test(NAME SOURCES ... LIBS ...)
# A GoogleTest executable built whole under ThreadSanitizer: the test's sources with those of
# the core libraries it links (and theirs), for the code that runs on several threads. Not in a
# Windows build: mingw-w64 has no ThreadSanitizer.
function(zr_tsan_test name)
    if(WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(pending ${ARG_LIBS})
    set(seen "")
    set(sources ${ARG_SOURCES})
    set(system "")
    while(pending)
        list(POP_FRONT pending lib)
        if(lib IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${lib})
        get_property(lib_sources GLOBAL PROPERTY ZR_SOURCES_${lib})
        get_property(lib_deps GLOBAL PROPERTY ZR_DEPS_${lib})
        get_property(lib_system GLOBAL PROPERTY ZR_SYSTEM_LIBS_${lib})
        list(APPEND sources ${lib_sources})
        list(APPEND pending ${lib_deps})
        list(APPEND system ${lib_system})
    endwhile()
    add_executable(${name} ${sources})
    zr_warnings(${name})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -fsanitize=thread -fno-omit-frame-pointer
        ${ZR_SANITIZED_OPTIMISATION})
    target_link_options(${name} PRIVATE -fsanitize=thread)
    target_link_libraries(${name} PRIVATE ${system} GTest::gtest GTest::gtest_main)
    zr_discover_gtests(${name} TEST_PREFIX "tsan.${name}."
        ENVIRONMENT LC_ALL=C.UTF-8 TSAN_OPTIONS=halt_on_error=1
                    XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-state)
endfunction()

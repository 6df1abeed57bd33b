# Shared build rules: one library per folder of src/ (static, or shared with KV_SHARED_LIBS),
# one test program per tests/<folder>/test_*.cpp.

# A designated initialiser names the fields it sets and leaves the others at their defaults, as
# C++20 means it to; g++ warns about every field left out, which drowned any other warning.
set(KV_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# The libraries and programs of src/ take these: with KV_WERROR a warning there stops the build.
# What a compiler's version or optimiser finds rather than the code (g++'s flow analyses, which
# differ from one release and one -O level to the next), deprecations (a library's next
# release) and warning options one compiler does not know stay warnings, so that another
# machine's compiler cannot fail a build that is clean here.
set(KV_SRC_WARNINGS ${KV_WARNINGS})
if(KV_WERROR)
  list(APPEND KV_SRC_WARNINGS -Werror -Wno-error=deprecated-declarations)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KV_SRC_WARNINGS -Wno-error=maybe-uninitialized -Wno-error=array-bounds
         -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict
         -Wno-error=free-nonheap-object)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND KV_SRC_WARNINGS -Wno-error=unknown-warning-option)
  endif()
endif()
if(KV_SANITIZE)
  # float-cast-overflow is not part of g++'s "undefined" group.
  set(KV_SAN_FLAGS -fsanitize=address,undefined,float-cast-overflow
      -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  add_compile_options(${KV_SAN_FLAGS})
  # The tests' own sources (tests/CMakeLists.txt) take AddressSanitizer alone: the program's code
  # keeps both, and the undefined-behaviour checks on top of the address checks doubled the code
  # g++ generates for a test, almost half of each test's compile, to watch the harness.
  set(KV_TEST_SAN_FLAGS -fsanitize=address -fno-omit-frame-pointer)
  # And with each of those address checks a call into the sanitizer's runtime rather than the
  # check written out at every load and store: the same checks and the same reports, a tenth
  # less of a test's compile. (The tests' own code is the harness, where the calls cost nothing
  # one can see; the program's code keeps the checks written out.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND KV_TEST_SAN_FLAGS --param=asan-instrumentation-with-call-threshold=0)
  endif()
  # Line tables are all the sanitizer reports need; full debug information copied into each of
  # the hundred test programs took some 19 GB and slowed every link.
  add_compile_options(-g1)
  add_link_options(${KV_SAN_FLAGS})
  # The sanitizers keep a record (a pointer) per check; a position-independent program also
  # needs a relocation entry for each, a third of every test program's size on disk.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  # The sanitizer build links some 250 test programs; lld links each in a quarter of the time
  # ld.bfd takes. Without it (scripts/setup installs it) the compiler's own linker serves.
  find_program(KV_LLD ld.lld)
  if(KV_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# g++ collects its garbage each time its memory has doubled past 128 MB, an eighth of a
# sanitizer compile's time; past 1 GB instead, a heavy compile takes some 500 MB more (1.7 GB)
# and 14 % less time, and makes the same code. Only where each of the build's parallel jobs
# (Ninja runs two more than the cores it may use) has 3 GB of memory: a build on 2 cores and
# 24 GB, not one on 15.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  cmake_host_system_information(RESULT kv_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
  cmake_host_system_information(RESULT kv_cores QUERY NUMBER_OF_LOGICAL_CORES)
  find_program(KV_NPROC nproc)
  if(KV_NPROC)
    execute_process(COMMAND ${KV_NPROC} OUTPUT_VARIABLE kv_cores OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  math(EXPR kv_memory_per_job "${kv_memory_mb} / (${kv_cores} + 2)")
  set(kv_heap 0)
  if(kv_memory_per_job GREATER_EQUAL 3072)
    set(kv_heap 1048576)
  endif()
  set(KV_GCC_GC_HEAP_KB ${kv_heap} CACHE STRING
      "g++'s memory in kB before it first collects garbage (0: its own default)")
  if(KV_GCC_GC_HEAP_KB)
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=${KV_GCC_GC_HEAP_KB})
  endif()
endif()
# Clang stamps its precompiled headers with a time, which ccache cannot cache.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# Qt Widgets' headers that most sources of the interface's libraries include: a second and a
# half of each of their compiles with clang before they were precompiled.
set(KV_WIDGETS_PCH <QtWidgets/QWidget> <QtWidgets/QBoxLayout> <QtWidgets/QLabel>
    <QtWidgets/QPushButton> <QtWidgets/QToolButton> <QtWidgets/QLineEdit>
    <QtWidgets/QScrollArea> <QtWidgets/QApplication> <QtWidgets/QDialog> <QtGui/QPainter>
    <QtGui/QKeyEvent> <QtCore/QPointer> <QtCore/QTimer>)

# kv_add_library(<folder> [DEPENDS targets...] [EXCLUDE subfolders...] [WIDGETS])
# Sources are every .cpp/.h under src/<folder>; adding a file needs no edit here. An excluded
# subfolder is a library of its own. WIDGETS: the library is the interface's, and precompiles
# Qt Widgets' common headers too.
function(kv_add_library folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  set(target kv_${folder})
  if(KV_SHARED_LIBS)
    add_library(${target} SHARED ${srcs})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(KV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # g++ warns of a type of internal linkage used in one declared outside a header's main
    # file; in a batch every source is an included file, so each of our own would warn.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_compile_options(${target} PRIVATE ${KV_SRC_WARNINGS})
  target_compile_definitions(${target} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                             QT_NO_KEYWORDS)
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QList>
                            <QtCore/QHash> <QtCore/QJsonObject> <QtCore/QJsonArray>
                            <QtCore/QJsonValue> <QtCore/QDateTime> <optional> <functional>)
  if(ARG_WIDGETS)
    target_precompile_headers(${target} PRIVATE ${KV_WIDGETS_PCH})
  endif()
endfunction()

# kv_add_module(<name> <sources...> LIBS <targets...>)
# One of the application's modules: a shared object loaded at its first use through
# moduleEntry (src/platform/module_loader.h), built into KV_MODULE_DIR where the loader looks.
function(kv_add_module name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${KV_MODULE_DIR})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KV_SRC_WARNINGS})
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# The folders tests and benchmarks use, compiled once into a small library of their own: a path
# of this checkout in every test's flags would keep a clone elsewhere from the build cache.
function(kv_add_test_paths)
  if(TARGET kv_test_paths)
    return()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/tests/support/test_paths.cpp.in
                 ${PROJECT_BINARY_DIR}/test_paths/test_paths.cpp @ONLY)
  add_library(kv_test_paths STATIC ${PROJECT_BINARY_DIR}/test_paths/test_paths.cpp)
  target_include_directories(kv_test_paths PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(kv_test_paths PUBLIC Qt6::Core)
endfunction()

# The headers every test compiles first, precompiled once per folder of tests: Qt Test brings
# most of Qt Widgets with it, which was three quarters of a test's compile.
set(KV_TEST_PCH <QtTest/QtTest> <QtTest/QSignalSpy> <QtCore/QTemporaryDir> <QtCore/QDir>
    <QtCore/QFile> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonArray>
    <QtCore/QTimer> <QtWidgets/QApplication> <QtWidgets/QPushButton> <QtWidgets/QToolButton>
    <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QBoxLayout> <QCoroTask> <optional>
    <functional> <memory>)

# kv_add_tests(<folder> LIBS targets... [ENV vars...] [EXTRA sources...] [PCH headers...])
# Every tests/<folder>/**/test_*.cpp becomes one Qt Test program and one CTest test, named
# after its folders (tests/features/home/test_x.cpp: features_home_test_x). With KV_LINK_TESTS
# off the sources are compiled only (an object library of the same name), and no test is added.
# PCH names headers of the folder that most of its tests include, precompiled with Qt's.
function(kv_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV;EXTRA;PCH" ${ARGN})
  set(pch_headers ${KV_TEST_PCH})
  # Named as an include of the folder, not by its path: a path of this checkout in the header
  # would keep a clone elsewhere from the build cache.
  foreach(h ${ARG_PCH})
    list(APPEND pch_headers "\"${h}\"")
  endforeach()
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  # The folder's precompiled header, built by a target of its own with the flags every test of
  # the folder starts with.
  set(pch ${folder}_tests_pch)
  set(pch_src ${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp)
  file(CONFIGURE OUTPUT ${pch_src} CONTENT "// The owner of the tests' precompiled header.\n")
  add_library(${pch} OBJECT ${pch_src})
  set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_compile_options(${pch} PRIVATE ${KV_WARNINGS})
  target_link_libraries(${pch} PRIVATE ${ARG_LIBS} kv_test_paths Qt6::Test)
  target_precompile_headers(${pch} PRIVATE ${pch_headers})
  if(ARG_PCH)
    target_include_directories(${pch} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # A build that only checks the sources needs no meta-object code of a test (moc's output, not
  # ours, and nothing is linked): each test's "test_x.moc" is an empty file there, and moc does
  # not run for the tests, a tenth of that build.
  set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_moc)
  if(KV_CHECK_ONLY)
    target_include_directories(${pch} PRIVATE ${moc_dir})
  endif()
  set(targets)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
    get_filename_component(sub ${rel} DIRECTORY)
    string(REPLACE "/" "_" sub "${sub}")
    if(sub)
      set(target ${folder}_${sub}_${name})
    else()
      set(target ${folder}_${name})
    endif()
    if(KV_LINK_TESTS)
      add_executable(${target} ${src} ${ARG_EXTRA})
    else()
      add_library(${target} OBJECT ${src} ${ARG_EXTRA})
      # Nothing links these objects: clang's checks are all the pass wants of a test, and its
      # code generation was a third of each compile. (A property of the source, so the test
      # keeps the flags of its folder's precompiled header.)
      if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT KV_CHECK_ONLY)
        set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -fsyntax-only)
      endif()
    endif()
    target_compile_options(${target} PRIVATE ${KV_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kv_test_paths Qt6::Test)
    if(ARG_PCH)
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    if(KV_CHECK_ONLY)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      file(CONFIGURE OUTPUT ${moc_dir}/${name}.moc CONTENT "// Not needed to check the test.\n")
      target_include_directories(${target} PRIVATE ${moc_dir})
    endif()
    # The generated file that compiles the moc output is empty here (each test includes its
    # own), and loading the precompiled header would cost it more than it compiles.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    list(APPEND targets ${target})
    if(KV_LINK_TESTS)
      add_test(NAME ${target} COMMAND ${target})
      # Leak reports are off: Qt, fontconfig and the platform plugins keep process-lifetime
      # allocations that LeakSanitizer reports as leaks at exit.
      set_tests_properties(${target} PROPERTIES TIMEOUT 300 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}")
    endif()
  endforeach()
  # The folder's CMakeLists.txt may give a test more (a library, a definition) after this call;
  # a precompiled header serves only compiles with the flags it was made with, so the choice
  # waits for the end of the folder.
  set_property(DIRECTORY PROPERTY KV_TESTS_OF_${pch} ${targets})
  set_property(DIRECTORY PROPERTY KV_HEADERS_OF_${pch} ${pch_headers})
  # (A deferred call reads its arguments when it runs, so the name goes in as text.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _kv_share_test_pch [[${pch}]])")
endfunction()

# Each test whose compile flags are still those of the folder's precompiled header uses it. The
# tests given the same more (the program's shell, say) share one made with their flags, as it
# costs less than the compile of the headers in each of them; one given something of its own
# compiles without it.
function(_kv_share_test_pch pch)
  get_property(targets DIRECTORY PROPERTY KV_TESTS_OF_${pch})
  get_property(pch_headers DIRECTORY PROPERTY KV_HEADERS_OF_${pch})
  set(props LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES
      COMPILE_FEATURES)
  set(pch_sig "")
  foreach(p ${props})
    get_property(have TARGET ${pch} PROPERTY ${p})
    string(APPEND pch_sig "${p}=${have}\n")
  endforeach()
  set(keys)
  foreach(target ${targets})
    get_property(own TARGET ${target} PROPERTY PRECOMPILE_HEADERS)
    if(own)
      continue()
    endif()
    set(sig "")
    foreach(p ${props})
      get_property(have TARGET ${target} PROPERTY ${p})
      string(APPEND sig "${p}=${have}\n")
    endforeach()
    if(sig STREQUAL pch_sig)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
      continue()
    endif()
    string(SHA1 key "${sig}")
    if(NOT DEFINED members_${key})
      list(APPEND keys ${key})
    endif()
    list(APPEND members_${key} ${target})
  endforeach()
  set(n 0)
  foreach(key ${keys})
    list(LENGTH members_${key} count)
    if(count LESS 2)
      continue()
    endif()
    math(EXPR n "${n} + 1")
    set(group_pch ${pch}_${n})
    set(group_src ${CMAKE_CURRENT_BINARY_DIR}/${group_pch}.cpp)
    file(CONFIGURE OUTPUT ${group_src} CONTENT "// The owner of some tests' precompiled header.\n")
    add_library(${group_pch} OBJECT ${group_src})
    set_target_properties(${group_pch} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    list(GET members_${key} 0 first)
    foreach(p ${props})
      get_property(have TARGET ${first} PROPERTY ${p})
      set_property(TARGET ${group_pch} PROPERTY ${p} ${have})
    endforeach()
    target_precompile_headers(${group_pch} PRIVATE ${pch_headers})
    set_target_properties(${members_${key}} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${group_pch})
  endforeach()
endfunction()

# kv_lead_loader_search(<target>)
# Programs linking <target> name Qt Core, the C++ library, the C library, Qt Gui and Qt Widgets
# first among the libraries they need, in that order (most symbols first). The dynamic loader
# looks up each symbol of every loaded library in that order; as the link gives it, Qt Network,
# WebSockets, Positioning, QCoro and fontconfig came first, and the search of each of the some
# 15 000 symbols went through them: 3.5 M of the 106 M instructions to the first frame. The
# sanitizer runtime must come first itself, so those builds keep the link's own order; a static
# Qt has no such list.
# Next come the libraries under Qt Widgets that take the most of the remaining look-ups (ICU,
# D-Bus and Qt's own D-Bus, systemd, HarfBuzz, libpng, X11, FreeType: some 2 400 of them, each
# of which searched 20 to 55 libraries before): 2.1 M instructions less to the first frame. They
# are named by the files Qt Widgets loads (as ldd lists them), so nothing is loaded that Qt
# would not load anyway, and one missing is left out.
function(kv_lead_loader_search target)
  get_target_property(qt_type Qt6::Core TYPE)
  if(KV_SANITIZE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT qt_type STREQUAL "SHARED_LIBRARY")
    return()
  endif()
  set(under_qt)
  find_program(KV_LDD ldd)
  get_target_property(widgets_file Qt6::Widgets IMPORTED_LOCATION_RELEASE)
  if(NOT widgets_file)
    get_target_property(widgets_file Qt6::Widgets LOCATION)
  endif()
  if(KV_LDD AND widgets_file)
    execute_process(COMMAND ${KV_LDD} ${widgets_file} OUTPUT_VARIABLE loaded
                    ERROR_QUIET RESULT_VARIABLE ldd_failed)
    if(NOT ldd_failed)
      foreach(name libicuuc libdbus-1 libQt6DBus libsystemd libharfbuzz libpng16 libX11
                   libfreetype)
        if(loaded MATCHES "[\t ]${name}\\.so[.0-9]* => ([^ \t\n]+)")
          list(APPEND under_qt "${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endif()
  endif()
  target_link_options(${target} INTERFACE
    "LINKER:--push-state,--no-as-needed"
    "$<TARGET_LINKER_FILE:Qt6::Core>" "-l:libstdc++.so.6" "-l:libc.so.6"
    "$<TARGET_LINKER_FILE:Qt6::Gui>" "$<TARGET_LINKER_FILE:Qt6::Widgets>" ${under_qt}
    "LINKER:--pop-state")
endfunction()

# kv_check_only_all(): with KV_CHECK_ONLY, every C++ source of every target of the project
# (the generated moc files too) is compiled with -fsyntax-only, and the links are replaced by a
# command that does nothing. A target with the property KV_BUILD_TOOL (a program the build runs)
# is left whole. A property of each source, not of the target, so that the precompiled headers
# are still written. The resource files AUTORCC makes are compiled as before (data, a second in
# all).
function(kv_check_only_all)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_CHECK_ONLY needs clang (-fsyntax-only with precompiled headers)")
  endif()
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(tool ${target} KV_BUILD_TOOL)
      if(tool OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
        continue()
      endif()
      get_target_property(srcs ${target} SOURCES)
      list(FILTER srcs INCLUDE REGEX "\\.(cpp|cxx|cc)$")
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        get_target_property(bin ${target} BINARY_DIR)
        list(APPEND srcs ${bin}/${target}_autogen/mocs_compilation.cpp)
      endif()
      if(srcs)
        set_source_files_properties(${srcs} TARGET_DIRECTORY ${target}
                                    PROPERTIES COMPILE_OPTIONS -fsyntax-only)
      endif()
      if(NOT type STREQUAL "OBJECT_LIBRARY")
        set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E true")
      endif()
    endforeach()
  endwhile()
endfunction()

# The browser build's half of the CMake project (included when the toolchain is Emscripten's).
#   QB_WEB_DEPS    the prefix that scripts/build-web-deps.sh printed (include/, lib/)
#   QB_WEB_ASSETS  the runtime asset tree of a native build (the asset compiler runs natively)
# Every library is linked by its path: a -l flag for an SDL library would make emcc switch on
# one of its own ports, which downloads its sources.
set(QB_WEB_DEPS "" CACHE PATH "the wasm libraries' prefix (scripts/build-web-deps.sh)")
set(QB_WEB_ASSETS "" CACHE PATH "the runtime asset tree of a native build")
if(NOT EXISTS "${QB_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "QB_WEB_DEPS (${QB_WEB_DEPS}) holds no wasm libraries: run make web")
endif()
if(NOT EXISTS "${QB_WEB_ASSETS}")
  message(FATAL_ERROR "QB_WEB_ASSETS (${QB_WEB_ASSETS}) is no asset tree: run make web")
endif()

set(_deps "${QB_WEB_DEPS}")
function(_qb_web_import target library includes links)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${_deps}/lib/${library};${links}")
endfunction()
_qb_web_import(SDL2::SDL2 libSDL2.a "${_deps}/include/SDL2" "")
_qb_web_import(SDL2_image::SDL2_image libSDL2_image.a "${_deps}/include/SDL2" SDL2::SDL2)
_qb_web_import(SDL2_mixer::SDL2_mixer libSDL2_mixer.a "${_deps}/include/SDL2" SDL2::SDL2)
_qb_web_import(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${_deps}/include/SDL2"
  "SDL2::SDL2;${_deps}/lib/libfreetype.a")
_qb_web_import(pugixml::pugixml libpugixml.a "${_deps}/include" "")

# nlohmann/json is header-only: Debian's copy, through a folder that holds only it (the rest of
# /usr/include is the native system's and must stay out of sight).
set(_json "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${_json}")
file(CREATE_LINK /usr/include/nlohmann "${_json}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_json}")

# Emscripten's libc++ lacks the floating-point from_chars.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/FromChars.h")
# Catching an exception costs a call through JavaScript for every call that might throw, in
# every file built to catch: so only the files that catch are (the layout loader, the script
# parser). Elsewhere a throw still unwinds, untouched, to the catch that waits for it.
file(GLOB_RECURSE _sources "${PROJECT_SOURCE_DIR}/engine/*.cpp" "${PROJECT_SOURCE_DIR}/game/*.cpp")
foreach(_source IN LISTS _sources)
  file(STRINGS "${_source}" _catches REGEX "catch *\\(")
  if(_catches)
    set_source_files_properties("${_source}" PROPERTIES COMPILE_OPTIONS -fexceptions)
  endif()
endforeach()
add_link_options(-fexceptions)

set(QB_WEB_LINK_FLAGS
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  -lidbfs.js
  # SDL's Web Audio resumes its context on the first touch through this (a file: a "$" on the
  # command line does not survive make).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/library-funcs.json"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','FS','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main']")
set(QB_WEB_SITE_DIR "${CMAKE_CURRENT_LIST_DIR}/site")
# Debian's own Python, whose packages (fontTools) install-deps.sh puts in.
find_program(QB_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# qb_web_program(TARGET SOURCE [ASYNCIFY]): a wasm program; its .js goes to the site folder.
function(qb_web_program target source)
  cmake_parse_arguments(P "ASYNCIFY" "OUTPUT_DIR" "" ${ARGN})
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE qb_game)
  set_target_properties(${target} PROPERTIES SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${P_OUTPUT_DIR}")
  target_link_options(${target} PRIVATE ${QB_WEB_LINK_FLAGS}
    "--pre-js=${QB_WEB_SITE_DIR}/host.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QB_WEB_SITE_DIR}/host.js"
    "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/library-funcs.json")
  if(P_ASYNCIFY)
    target_link_options(${target} PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
  endif()
endfunction()

# qb_web_package(TARGET DATA SOURCE MOUNT OUTPUT_DIR [SMALLER]): files under SOURCE packed into
# DATA(.data, .js) for the page to load before a program starts, seen by it under MOUNT. With
# SMALLER the tree goes through pack-assets.py first (pictures deflated again, fonts cut down).
function(qb_web_package target data source mount outdir)
  cmake_parse_arguments(P "SMALLER" "" "" ${ARGN})
  find_program(QB_FILE_PACKAGER file_packager.py PATHS /usr/share/emscripten/tools
    "${EMSCRIPTEN_ROOT_PATH}/tools" REQUIRED)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${source}/*")
  set(_tree "${source}")
  set(_depends ${_files})
  if(P_SMALLER)
    set(_tree "${CMAKE_BINARY_DIR}/${target}-tree")
    add_custom_command(OUTPUT "${_tree}.stamp"
      COMMAND "${QB_SYSTEM_PYTHON}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pack-assets.py"
              "${source}" "${_tree}"
      COMMAND ${CMAKE_COMMAND} -E touch "${_tree}.stamp"
      DEPENDS ${_files} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pack-assets.py"
      COMMENT "Making ${source} smaller for the browser"
      VERBATIM)
    set(_depends "${_tree}.stamp")
  endif()
  add_custom_command(OUTPUT "${outdir}/${data}.data" "${outdir}/${data}.js"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            python3 ${QB_FILE_PACKAGER} "${outdir}/${data}.data" "--preload" "${_tree}@${mount}"
            "--exclude" "*/.assetc-manifest.json" "--js-output=${outdir}/${data}.js"
            "--no-node"
    DEPENDS ${_depends}
    COMMENT "Packing ${_tree} into ${data}.data"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${outdir}/${data}.data" "${outdir}/${data}.js")
endfunction()

# qb_web_pages(TARGET OUTPUT_DIR DEPENDS... ARGS...): the page, the manifest, the service worker
# and the icons, from the templates in site/, named by the game (ARGS go to site/make-site.py).
function(qb_web_pages target outdir)
  cmake_parse_arguments(P "" "" "DEPENDS;ARGS" ${ARGN})
  file(GLOB _templates CONFIGURE_DEPENDS "${QB_WEB_SITE_DIR}/*")
  add_custom_target(${target} ALL
    COMMAND python3 "${QB_WEB_SITE_DIR}/make-site.py" --out "${outdir}" ${P_ARGS}
    DEPENDS ${_templates}
    COMMENT "Writing the site's pages into ${outdir}"
    VERBATIM)
  add_dependencies(${target} ${P_DEPENDS})
endfunction()

# Flags every target of the project shares. -Werror is for CI only, so that a newer
# compiler on a user's machine does not break the build.
add_library(coletor_common_cfg INTERFACE)
target_compile_options(coletor_common_cfg INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow=local
    $<$<BOOL:${COLETOR_WERROR}>:-Werror>)
target_compile_definitions(coletor_common_cfg INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_FOREACH
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    $<$<BOOL:${COLETOR_WERROR}>:QT_FORCE_ASSERTS>)

# Each library target of the project: sources found in its folder, shared flags,
# Qt headers precompiled once per target.
function(coletor_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC coletor_common_cfg ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    if(ARG_PCH)
        target_precompile_headers(${name} PRIVATE ${ARG_PCH})
    endif()
endfunction()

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

# ---- precompiled Qt headers ------------------------------------------------------------------
# Built once in two holder targets and reused by every target of their kind, so a target costs
# no header compilation of its own. A target reuses the holder whose Qt modules it links: the
# rules (Core) or the screens (Widgets); tests reuse a third one that adds Qt Test. The compiler
# takes a precompiled header only where the Qt modules' macros of the holder are defined too,
# so a holder links the fewest modules its kind always has.
set(COLETOR_PCH_CORE <QString> <QStringList> <QVariant> <QDateTime> <QList> <QHash> <QObject> <optional>)
set(COLETOR_PCH_WIDGETS ${COLETOR_PCH_CORE} <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton>)

add_library(coletor_pch_core OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
target_link_libraries(coletor_pch_core PUBLIC coletor_common_cfg Qt6::Core)
target_precompile_headers(coletor_pch_core PRIVATE ${COLETOR_PCH_CORE})

add_library(coletor_pch_widgets OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
target_link_libraries(coletor_pch_widgets PUBLIC coletor_common_cfg Qt6::Core Qt6::Widgets)
target_precompile_headers(coletor_pch_widgets PRIVATE ${COLETOR_PCH_WIDGETS})

# The tests' holder is made in tests/, as Qt Test's macros name the folder of the test.

# The file AUTOMOC generates for a target only gathers moc output (for a test, nothing: its
# moc is included by its own source); loading a precompiled header there costs more than it saves.
function(coletor_skip_pch_for_moc target)
    get_target_property(dir ${target} BINARY_DIR)
    set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Reuses the holder of the kind given (core, widgets or test).
function(coletor_reuse_pch target kind)
    target_precompile_headers(${target} REUSE_FROM coletor_pch_${kind})
    coletor_skip_pch_for_moc(${target})
endfunction()

# ---- libraries -------------------------------------------------------------------------------
# One static library: the listed sources, the shared flags, the holder's precompiled headers.
# PCH: core (Qt Core and Sql only) or widgets.
function(coletor_library name)
    cmake_parse_arguments(ARG "" "PCH" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC coletor_common_cfg ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    if(NOT ARG_PCH)
        set(ARG_PCH core)
    endif()
    coletor_reuse_pch(${name} ${ARG_PCH})
endfunction()

# A subsystem: `name` holds its rules, classes and modules (Qt Core and Sql only) and
# `name_screens` its screens (Widgets), each from the explicit list given. DEPENDS names the
# rules targets of lower layers; the screens target links the rules target and platform_ui.
# The rules target is checked at the end of configuration never to reach Qt Widgets or Gui.
function(coletor_subsystem name)
    cmake_parse_arguments(ARG "" "" "SOURCES;SCREENS;DEPENDS;SCREENS_DEPENDS;PRIVATE_LIBS" ${ARGN})
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set(compiled ${ARG_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        coletor_library(${name}
            SOURCES ${ARG_SOURCES}
            PUBLIC_LIBS ${ARG_DEPENDS} Qt6::Core Qt6::Sql
            PRIVATE_LIBS ${ARG_PRIVATE_LIBS}
            PCH core)
    else()
        # Rules still to come: the target exists so that screens and tests link it already.
        add_library(${name} INTERFACE ${ARG_SOURCES})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE coletor_common_cfg ${ARG_DEPENDS} Qt6::Core Qt6::Sql)
    endif()
    set_property(GLOBAL APPEND PROPERTY COLETOR_RULES_TARGETS ${name})
    if(ARG_SCREENS)
        list(TRANSFORM ARG_SCREENS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        coletor_library(${name}_screens
            SOURCES ${ARG_SCREENS}
            PUBLIC_LIBS ${name} ${ARG_SCREENS_DEPENDS} platform_ui Qt6::Widgets
            PCH widgets)
    endif()
endfunction()

# The targets a target links, directly or through others (generator expressions that only
# name a target are read as that target).
function(coletor_link_closure target out)
    set(seen)
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND todo ${aliased})
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
        if(iface)
            list(APPEND links ${iface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<(TARGET_NAME_IF_EXISTS|LINK_ONLY):(.*)>$" "\\2" link "${link}")
            if(NOT link MATCHES "^\\$<")
                list(APPEND todo ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Run at the end of configuration: a rules target that reaches Qt Widgets or Qt Gui, directly
# or through anything it links, stops the build here.
function(coletor_check_rules_targets)
    get_property(rules GLOBAL PROPERTY COLETOR_RULES_TARGETS)
    foreach(target IN LISTS rules)
        coletor_link_closure(${target} closure)
        foreach(forbidden Qt6::Widgets Qt::Widgets Qt6::Gui Qt::Gui)
            if(forbidden IN_LIST closure)
                message(FATAL_ERROR "The rules target '${target}' links ${forbidden}; rules use Qt Core and Sql "
                                    "only, and screens go to '${target}_screens'.")
            endif()
        endforeach()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL coletor_check_rules_targets)

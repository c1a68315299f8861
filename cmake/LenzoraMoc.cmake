# AUTOMOC hands moc every include folder of a target, the compiler's own folders among them.
# moc follows each #include it can find: behind the Qt headers that is the whole standard
# library, two thirds of its time per header (seconds on a small machine, and several hundred
# headers), for nothing that changes its output. moc runs here through a wrapper that leaves
# the compiler's folders out; our own and Qt's stay, so Qt's Q_MOC_INCLUDE lines still count.
#
#   lenzora_moc_without_system_headers()   at the end of the top CMakeLists.txt: every target
#                                          with AUTOMOC defined so far uses the wrapper

get_target_property(_lenzora_moc Qt6::moc IMPORTED_LOCATION)
set(_lenzora_moc_dropped "")
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND _lenzora_moc_dropped "    -I${dir}) continue ;;\n")
endforeach()
set(LENZORA_MOC_WRAPPER ${CMAKE_BINARY_DIR}/lenzora-moc)
file(CONFIGURE OUTPUT ${LENZORA_MOC_WRAPPER} @ONLY CONTENT [[#!/bin/sh
# moc without the compiler's include folders (cmake/LenzoraMoc.cmake)
for arg; do
  shift
  case "$arg" in
@_lenzora_moc_dropped@  esac
  set -- "$@" "$arg"
done
exec "@_lenzora_moc@" "$@"
]])
file(CHMOD ${LENZORA_MOC_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(_lenzora_moc_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _lenzora_moc_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(lenzora_moc_without_system_headers)
    _lenzora_moc_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${LENZORA_MOC_WRAPPER})
        endif()
    endforeach()
endfunction()

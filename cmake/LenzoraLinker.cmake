# Links with the fastest linker on the machine: every test executable links the whole
# lenzora_core library, and GNU ld spends most of a link resolving it. The choice does not
# change the program, only the time the links take.
#   -DLENZORA_LINKER=mold|lld|bfd  forces one; the default picks mold, then lld, else the
#   compiler's default.
set(LENZORA_LINKER "" CACHE STRING "Linker to use (mold, lld, bfd); empty picks the fastest present")

include(CheckLinkerFlag)
if(LENZORA_LINKER)
    set(_lenzora_linkers ${LENZORA_LINKER})
else()
    set(_lenzora_linkers mold lld)
endif()
foreach(_linker IN LISTS _lenzora_linkers)
    string(MAKE_C_IDENTIFIER "LENZORA_HAS_LINKER_${_linker}" _var)
    check_linker_flag(CXX "-fuse-ld=${_linker}" ${_var})
    if(${_var})
        add_link_options("-fuse-ld=${_linker}")
        message(STATUS "Linker: ${_linker}")
        break()
    elseif(LENZORA_LINKER)
        message(FATAL_ERROR "LENZORA_LINKER=${LENZORA_LINKER} does not work with ${CMAKE_CXX_COMPILER}")
    endif()
endforeach()

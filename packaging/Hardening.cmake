# Debian's hardening for every binary: the flags dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all (fortified functions, stack
# protector, relro and bind-now), without its optimisation and debugging
# options, which stay the build type's own; and position-independent
# executables. Where dpkg-buildflags is missing, the flags Debian 12 gives.

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security)
set(hardening_fortify -D_FORTIFY_SOURCE=2)
set(hardening_link -Wl,-z,relro -Wl,-z,now)

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(DPKG_BUILDFLAGS)
function(debian_flags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  set(kept "")
  if(NOT failed)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(NOT flag MATCHES "^-(O|g)")
        list(APPEND kept ${flag})
      endif()
    endforeach()
  endif()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
if(DPKG_BUILDFLAGS)
  debian_flags(CXXFLAGS hardening_compile)
  debian_flags(CPPFLAGS cppflags)
  debian_flags(LDFLAGS hardening_link)
  set(hardening_fortify "")
  foreach(flag ${cppflags})
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      list(APPEND hardening_fortify ${flag})
    else()
      list(APPEND hardening_compile ${flag})
    endif()
  endforeach()
endif()

add_compile_options(${hardening_compile})
# Fortified functions need the optimiser; an unoptimised build would only
# be warned about them.
foreach(flag ${hardening_fortify})
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
endforeach()
add_link_options(${hardening_link})

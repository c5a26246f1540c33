# The warnings every target of ours is built with; TAVRIN_WERROR makes them
# errors. Qt's headers come in as system includes (imported targets), so only
# our own code is judged.
set(TAVRIN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

# tavrin_apply_warnings(<dir>): gives the warnings to every compiled target
# defined in <dir> and the folders below it.
function(tavrin_apply_warnings dir)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${TAVRIN_WARNINGS} $<$<BOOL:${TAVRIN_WERROR}>:-Werror>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tavrin_apply_warnings(${subdir})
  endforeach()
endfunction()

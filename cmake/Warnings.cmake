# zeadc_warnings: the warnings our own code compiles with, one interface target that every
# target of the project links (zeadc_link_warnings_everywhere, called at the end of the top
# CMakeLists.txt, sees to it, so a new target cannot miss them). They are errors only with
# ZEADC_WERROR (CI and scripts/test.sh turn it on): a newer compiler on a user's machine
# may warn of new things, which must not stop that user's build.
add_library(zeadc_warnings INTERFACE)
target_compile_options(zeadc_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false overlaps in std::string's operator+ at -O3 (GCC bug 105329).
  target_compile_options(zeadc_warnings INTERFACE -Wno-restrict)
endif()
if(ZEADC_WERROR)
  target_compile_options(zeadc_warnings INTERFACE -Werror)
endif()

# Links zeadc_warnings into every compiled target made in DIR and the folders below it.
function(zeadc_link_warnings_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE zeadc_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zeadc_link_warnings_everywhere(${subdir})
  endforeach()
endfunction()

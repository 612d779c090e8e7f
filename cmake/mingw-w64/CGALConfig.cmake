# CGAL for the Windows cross build: its headers only, with exact numbers from
# Boost.Multiprecision instead of GMP (CGAL_DISABLE_GMP).
set(CGAL_FOUND TRUE)
set(CGAL_DISABLE_GMP TRUE)
if(NOT TARGET CGAL::CGAL)
  add_library(CGAL::CGAL INTERFACE IMPORTED)
  set_target_properties(CGAL::CGAL PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${LUMAR_WINDOWS_DEPS}/include"
    INTERFACE_COMPILE_DEFINITIONS "CGAL_DISABLE_GMP=1")
endif()

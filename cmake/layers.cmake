# The layers of the source, as the build enforces them.
#
# Each folder of src/ is one library (two for the print preview) at one level of the layers
# (docs/layout.md), which its own CMakeLists.txt declares:
#
#   renewals_library(FOLDER LEVEL n [NAME target] [MODE] SOURCES file... [LINKS lib...]
#                    [PRIVATE_LINKS lib...])
#
# A library compiles against an include view made for it in the build tree: its own folder and
# the folders of lower levels, nothing else. An include of a folder at its own level or above
# does not build, and neither does a link to a library that is not below it. MODE marks a mode
# of the program: src/app links every one (the mode table in src/app/program_modes.cpp lists it).
# tests/layers/check_layers.py reads the same declarations and checks the includes and links.

define_property(GLOBAL PROPERTY renewals_folders BRIEF_DOCS "folders of the layers" FULL_DOCS "in declaration order")
define_property(GLOBAL PROPERTY renewals_modes BRIEF_DOCS "the mode libraries" FULL_DOCS "linked by src/app")

function(renewals_library folder)
  cmake_parse_arguments(L "MODE" "LEVEL;NAME" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT DEFINED L_LEVEL)
    message(FATAL_ERROR "renewals_library(${folder}): no LEVEL")
  endif()
  set(name renewals_${folder})
  if(L_NAME)
    set(name ${L_NAME})
  endif()
  get_property(declared GLOBAL PROPERTY renewals_level_${folder} SET)
  get_property(level GLOBAL PROPERTY renewals_level_${folder})
  if(NOT declared)
    set_property(GLOBAL APPEND PROPERTY renewals_folders ${folder})
    set_property(GLOBAL PROPERTY renewals_level_${folder} ${L_LEVEL})
    set_property(GLOBAL PROPERTY renewals_dir_${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  elseif(NOT level EQUAL L_LEVEL)
    message(FATAL_ERROR "renewals_library(${folder}): LEVEL ${L_LEVEL}, but ${folder} is at level ${level}")
  endif()
  set_property(GLOBAL PROPERTY renewals_folder_of_${name} ${folder})
  set_property(GLOBAL APPEND PROPERTY renewals_links_${name} ${L_LINKS} ${L_PRIVATE_LINKS})
  set_property(GLOBAL APPEND PROPERTY renewals_libraries ${name})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_BINARY_DIR}/layers/${folder})
  target_link_libraries(${name} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  if(L_MODE)
    set_property(GLOBAL APPEND PROPERTY renewals_modes ${name})
  endif()
endfunction()

# Makes the include view of every folder declared so far, and checks that each library links
# only libraries of lower levels (other targets, such as SQLite's, are not layered). Called
# once every library of the layers is declared.
function(renewals_make_layers)
  get_property(folders GLOBAL PROPERTY renewals_folders)
  foreach(folder IN LISTS folders)
    get_property(level GLOBAL PROPERTY renewals_level_${folder})
    set(view ${PROJECT_BINARY_DIR}/layers/${folder})
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view})
    foreach(other IN LISTS folders)
      get_property(other_level GLOBAL PROPERTY renewals_level_${other})
      get_property(other_dir GLOBAL PROPERTY renewals_dir_${other})
      if(other STREQUAL folder OR other_level LESS level)
        file(CREATE_LINK ${other_dir} ${view}/${other} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  get_property(libraries GLOBAL PROPERTY renewals_libraries)
  foreach(library IN LISTS libraries)
    get_property(folder GLOBAL PROPERTY renewals_folder_of_${library})
    get_property(level GLOBAL PROPERTY renewals_level_${folder})
    get_property(links GLOBAL PROPERTY renewals_links_${library})
    foreach(link IN LISTS links)
      get_property(layered GLOBAL PROPERTY renewals_folder_of_${link} SET)
      get_property(link_folder GLOBAL PROPERTY renewals_folder_of_${link})
      if(NOT layered OR link_folder STREQUAL folder)
        continue()
      endif()
      get_property(link_level GLOBAL PROPERTY renewals_level_${link_folder})
      if(NOT link_level LESS level)
        message(FATAL_ERROR "${library} (level ${level}) links ${link} (level ${link_level}), which is not below it")
      endif()
    endforeach()
  endforeach()
endfunction()

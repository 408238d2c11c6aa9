# The program as an office uses it: the real terminal in tmux, the print spooler, the manual.
# Included from tests/app/CMakeLists.txt. Each test exits with 77 where it cannot run (no
# tmux, no cupsd, no groff or man): CTest reports it as skipped.
add_test(NAME manual_page
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/manual_test.sh ${PROJECT_SOURCE_DIR}/docs/renewals.1
                 $<TARGET_FILE:renewals> ${PROJECT_BINARY_DIR} $<TARGET_FILE:renewals-data>)
set_tests_properties(manual_page PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
foreach(tool renewals-data renewals-preview)
  if(TARGET ${tool})
    add_test(NAME manual_page_${tool}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tool_manual_test.sh ${PROJECT_SOURCE_DIR}/docs/${tool}.1
                     $<TARGET_FILE:${tool}> ${PROJECT_BINARY_DIR})
    set_tests_properties(manual_page_${tool} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
  endif()
endforeach()
if(TARGET renewals-data)
  add_test(NAME print_spooler
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/cups_test.sh $<TARGET_FILE:renewals> $<TARGET_FILE:renewals-data>)
  set_tests_properties(print_spooler PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
if(TARGET renewals-data)
  # The real terminal in tmux, one test per group of screens.
  foreach(group colours errors resize endings end_of_input entry editor glyphs startup rows escape keys review)
    add_test(NAME tmux_screens_${group}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/tmux_screens_test.sh $<TARGET_FILE:renewals>
                     $<TARGET_FILE:renewals-data> ${group})
    set_tests_properties(tmux_screens_${group} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
  endforeach()
endif()

# cmake -DSOURCE_DIR=… -DWORK=… -P release_notes_test.cmake
# The release notes made from NEWS.md: what a good file gives, and each way a file is refused.
cmake_minimum_required(VERSION 3.20)
include(${SOURCE_DIR}/cmake/ReleaseNotes.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect what text wanted)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what} lacks:\n${wanted}\n--- it is:\n${text}")
  endif()
endfunction()

# Prose keeps its semicolons, brackets and ampersands; XML gets them escaped.
set(PROJECT_VERSION 2.0.0)
file(WRITE ${WORK}/good.md "# News\n\nFree text before the first entry; with [brackets].\n\n"
  "## 2.0.0 (2026-12-25)\n\n- Shapes & colours; <new> ones [round]\n  and a second line\n"
  "- Another\n\n## 1.0.0 (2026-12-23)\n\n- First\n")
shape_release_notes(${WORK}/good.md "A Maintainer <a@example.org>")
expect("the date" "${SHAPE_RELEASE_DATE}" "2026-12-25")
expect("the changelog" "${SHAPE_CHANGELOG}" "shape-puzzle (2.0.0) unstable; urgency=medium

  * Shapes & colours; <new> ones [round]
    and a second line
  * Another

 -- A Maintainer <a@example.org>  Fri, 25 Dec 2026 12:00:00 +0000

shape-puzzle (1.0.0) unstable; urgency=medium

  * First

 -- A Maintainer <a@example.org>  Wed, 23 Dec 2026 12:00:00 +0000
")
expect("the releases" "${SHAPE_RELEASES_XML}" "<release version=\"2.0.0\" date=\"2026-12-25\">
      <description>
        <ul>
          <li>Shapes &amp; colours; &lt;new&gt; ones [round] and a second line</li>
          <li>Another</li>")
expect("the releases" "${SHAPE_RELEASES_XML}" "<release version=\"1.0.0\" date=\"2026-12-23\">")

# Each bad file, run in a cmake of its own, stops with its message.
string(REPEAT "x" 77 long)
set(cases
  "newest is not the project's|## 1.0.0 (2026-12-23)\n\n- First\n|newest entry is 1.0.0"
  "oldest first|## 1.0.0 (2026-12-23)\n\n- First\n\n## 2.0.0 (2026-12-25)\n\n- Second\n|newest first"
  "heading without a date|## 2.0.0\n\n- First\n|an entry's heading"
  "a date that is none|## 2.0.0 (2026-13-45)\n\n- First\n|date"
  "an entry with no item|## 2.0.0 (2026-12-25)\n\n## 1.0.0 (2026-12-23)\n\n- First\n|2.0.0 lists nothing"
  "text that is no item|## 2.0.0 (2026-12-25)\n\nSome words\n|only items"
  "a line too long for the changelog|## 2.0.0 (2026-12-25)\n\n- ${long}\n|longer than 78")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 body)
  list(GET parts 2 message)
  string(MAKE_C_IDENTIFIER "${name}" file)
  file(WRITE ${WORK}/${file}.md "${body}")
  file(WRITE ${WORK}/${file}.cmake "set(PROJECT_VERSION 2.0.0)\ninclude(${SOURCE_DIR}/cmake/ReleaseNotes.cmake)\n"
             "shape_release_notes(${WORK}/${file}.md \"M <m@example.org>\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/${file}.cmake RESULT_VARIABLE status ERROR_VARIABLE err)
  if(status EQUAL 0)
    message(FATAL_ERROR "${name}: accepted")
  endif()
  expect("${name}: the error" "${err}" "${message}")
endforeach()
message(STATUS "release notes: ok")

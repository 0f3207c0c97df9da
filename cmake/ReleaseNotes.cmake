# NEWS.md is the one text of what each version brought; the Debian changelog and the store
# listing's <release> entries are made from it here, so they never tell different stories.
#
# shape_release_notes(NEWS MAINTAINER) reads NEWS.md and sets, in the caller's scope:
#   SHAPE_RELEASE_DATE    the newest entry's date, YYYY-MM-DD
#   SHAPE_CHANGELOG       the whole Debian changelog, newest entry first
#   SHAPE_RELEASES_XML    the <release> elements for the metainfo, newest first
# An entry is a line "## VERSION (YYYY-MM-DD)" followed by items "- text", whose further lines
# are indented by two spaces; text before the first entry is free. The newest entry must be
# PROJECT_VERSION, which project() sets, and the versions must go down the file.
function(shape_release_notes news maintainer)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
  # Read whole and split by hand: semicolons and brackets, common in prose, would break
  # CMake's lists, so they travel as control characters and come back at the end.
  file(READ ${news} content)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "[" "${open}" content "${content}")
  string(REPLACE "]" "${close}" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(versions "")
  set(item "")
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    # "  * " in the changelog takes the place of "- ": 78 characters here are 80 there.
    string(LENGTH "${line}" length)
    if(versions AND length GREATER 78)
      message(FATAL_ERROR "${news}:${line_no}: longer than 78 characters, too long for the Debian changelog")
    endif()
    if(line MATCHES "^## ")
      _shape_news_end_item()
      if(NOT line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
        message(FATAL_ERROR "${news}:${line_no}: an entry's heading is \"## VERSION (YYYY-MM-DD)\"")
      endif()
      set(version ${CMAKE_MATCH_1})
      if(versions)
        list(GET versions -1 newer)
        if(NOT version VERSION_LESS newer)
          message(FATAL_ERROR "${news}:${line_no}: ${version} comes after ${newer}: newest first")
        endif()
      endif()
      list(APPEND versions ${version})
      set(date_${version} ${CMAKE_MATCH_2})
      set(items_${version} "")
    elseif(NOT versions)
      # the title and what a reader needs before the first entry
    elseif(line MATCHES "^- (.+)$")
      _shape_news_end_item()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ].*)$" AND NOT item STREQUAL "")
      string(APPEND item "\n${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *$")
      _shape_news_end_item()
    else()
      message(FATAL_ERROR "${news}:${line_no}: inside an entry, only items \"- text\" and their "
                          "lines indented by two spaces")
    endif()
  endforeach()
  _shape_news_end_item()

  if(NOT versions)
    message(FATAL_ERROR "${news} has no entry")
  endif()
  list(GET versions 0 newest)
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${news}'s newest entry is ${newest}, but project() says ${PROJECT_VERSION}: "
                        "write what ${PROJECT_VERSION} brings at the top")
  endif()

  set(changelog "")
  set(releases "")
  foreach(version IN LISTS versions)
    if("${items_${version}}" STREQUAL "")
      message(FATAL_ERROR "${news}: ${version} lists nothing")
    endif()
    execute_process(COMMAND date -u -R -d "${date_${version}} 12:00"
                    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND changelog "shape-puzzle (${version}) unstable; urgency=medium\n\n")
    string(APPEND releases "    <release version=\"${version}\" date=\"${date_${version}}\">\n"
                           "      <description>\n        <ul>\n")
    foreach(text IN LISTS items_${version})
      # The item's lines as written: NEWS.md keeps them short enough for the changelog too.
      string(REPLACE "\n" "\n    " wrapped "${text}")
      string(APPEND changelog "  * ${wrapped}\n")
      string(REPLACE "\n" " " flat "${text}")
      string(REPLACE "&" "&amp;" flat "${flat}")
      string(REPLACE "<" "&lt;" flat "${flat}")
      string(REPLACE ">" "&gt;" flat "${flat}")
      string(APPEND releases "          <li>${flat}</li>\n")
    endforeach()
    string(APPEND changelog "\n -- ${maintainer}  ${when}\n\n")
    string(APPEND releases "        </ul>\n      </description>\n    </release>\n")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
  foreach(text changelog releases)
    string(REPLACE "${semicolon}" ";" ${text} "${${text}}")
    string(REPLACE "${open}" "[" ${text} "${${text}}")
    string(REPLACE "${close}" "]" ${text} "${${text}}")
  endforeach()

  set(SHAPE_RELEASE_DATE ${date_${newest}} PARENT_SCOPE)
  set(SHAPE_CHANGELOG "${changelog}" PARENT_SCOPE)
  set(SHAPE_RELEASES_XML "${releases}" PARENT_SCOPE)
endfunction()

# Closes the item being read, if any, into the current version's list. A macro: it works on
# the function's own variables.
macro(_shape_news_end_item)
  if(NOT item STREQUAL "")
    list(APPEND items_${version} "${item}")
    set(item "")
  endif()
endmacro()

# Writes the gzip'd manual page of one program from its --help, with help2man:
#   cmake -DHELP2MAN=... -DPROGRAM=<executable> -DNAME=<one-line summary>
#         -DVERSION=<x.y.z> -DOUT=<page>.1.gz -DTIMEOUT=<seconds> -P ManPage.cmake
# help2man runs the program with --help (the window with the offscreen
# platform, so that no display is needed) under timeout(1), and without a
# network where unshare(1) can take it away: a program that opens its window
# instead of printing its help and exiting is ended, with anything it started,
# and has fetched nothing meanwhile. A program that gives no help that way
# gets a short page of the NAME and SYNOPSIS, with a warning, so that the
# package still has a page for every program.
cmake_minimum_required(VERSION 3.25)
get_filename_component(program_name ${PROGRAM} NAME)
string(REGEX REPLACE "\\.gz$" "" page ${OUT})
set(ENV{QT_QPA_PLATFORM} offscreen)
# The program runs in the C.UTF-8 locale, and help2man reads its help and the
# one-line summary (from an include file: an option's value would be taken
# for Latin-1) as UTF-8.
file(WRITE ${page}.h2m "[NAME]\n${program_name} \\- ${NAME}\n")
execute_process(COMMAND unshare --map-root-user --net true RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_QUIET)
# help2man makes the SYNOPSIS of a line that starts "Usage:"; the programs
# write "Cách dùng:". A wrapper of the program's name gives help2man that line
# in its form, the rest of the help as it is.
# help2man hands its one command to the shell and names the page after the
# command's last path part.
set(wrapper_dir ${page}.wrapper)
file(MAKE_DIRECTORY ${wrapper_dir})
file(WRITE ${wrapper_dir}/${program_name}
"#!/bin/bash
set -o pipefail
\"${PROGRAM}\" \"$@\" | sed '1s/^Cách dùng: /Usage: /'
")
file(CHMOD ${wrapper_dir}/${program_name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(command ${wrapper_dir}/${program_name})
if(rc EQUAL 0)
  set(command "unshare --map-root-user --net ${command}")
endif()
execute_process(
  COMMAND timeout --kill-after=5 ${TIMEOUT} ${HELP2MAN} --no-info --locale=C.UTF-8
          --version-string=${VERSION} --include=${page}.h2m --section=1
          --output=${page}.new ${command}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(WARNING "${program_name} printed no help on --help (help2man: ${rc} ${out}${err}); "
                  "its manual page has the NAME and SYNOPSIS only")
  string(TOUPPER ${program_name} title)
  string(TIMESTAMP month "%B %Y" UTC)
  string(REPLACE "-" "\\-" roff_name "${program_name}")
  file(WRITE ${page}.new
".TH ${title} \"1\" \"${month}\" \"${program_name} ${VERSION}\" \"User Commands\"
.SH NAME
${roff_name} \\- ${NAME}
.SH SYNOPSIS
.B ${roff_name}
[\\fI\\,OPTION\\/\\fR]...
")
endif()
file(REMOVE ${page}.h2m)
file(REMOVE_RECURSE ${wrapper_dir})
file(RENAME ${page}.new ${page})
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${page} failed")
endif()

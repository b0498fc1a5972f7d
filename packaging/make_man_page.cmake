# Writes the manual page of kelvaro-cli from its own --help and --version, so that the page says
# what the installed program does. Run as cmake -DCLI=… -DOUT=… -P make_man_page.cmake.
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CLI} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^kelvaro-cli " "" version "${version}")

# troff takes a backslash, a line starting with a dot or an apostrophe, and a hyphen, as its own.
function(roff variable text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "Options:\n(.*)\n\nExit status: ([^\n]*(\n[^\n]+)*)" found "${help}")
if(NOT found)
  message(FATAL_ERROR "kelvaro-cli --help has no Options: and Exit status: parts:\n${help}")
endif()
set(options "${CMAKE_MATCH_1}")
string(REPLACE "\n" " " exit_status "${CMAKE_MATCH_2}")
string(REGEX MATCH "PICTURE\\.\\.\\.\n(.*)\n\nOptions:" found "${help}")
string(REPLACE "\n" " " description "${CMAKE_MATCH_1}")
roff(options "${options}")
roff(exit_status "${exit_status}")
roff(description "${description}")

file(WRITE ${OUT} ".TH KELVARO\\-CLI 1 \"\" \"kelvaro ${version}\" \"User Commands\"
.SH NAME
kelvaro\\-cli \\- read PDF417 barcodes from pictures
.SH SYNOPSIS
.B kelvaro\\-cli
[\\fIOPTIONS\\fR] \\fIPICTURE\\fR...
.SH DESCRIPTION
${description}
Pictures are told apart by their content, not by their names; files above 256 MiB and
pictures above 64 megapixels are refused, and so is damaged data. Standard output carries only
results; messages go to standard error as \\fBkelvaro\\-cli: PICTURE: REASON\\fR.
.SH OPTIONS
.nf
${options}
.fi
.SH EXIT STATUS
${exit_status}
.SH EXAMPLES
.nf
kelvaro\\-cli boarding\\-pass.gif
kelvaro\\-cli \\-\\-payload card.jpg > card.bin
kelvaro\\-cli \\-\\-json \\-\\-jobs 8 scans/*.png > results.jsonl
kelvaro\\-cli \\-\\-json \\-\\-recursive scans/ > results.jsonl
find scans \\-name '*.png' \\-print0 | kelvaro\\-cli \\-\\-json \\-0 \\-\\-files\\-from \\-
scanimage \\-\\-format=png | kelvaro\\-cli \\-\\-payload \\-
kelvaro\\-cli \\-\\-join \\-\\-json segment\\-*.gif
.fi
.SH SEE ALSO
.BR kelvaro (1)
(the desktop application).
")

# Runs at install time: for each program a link in bin and a launcher in share/applications
# whose Exec names the program in its program folder under the prefix being installed to.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program_folder "${CMAKE_INSTALL_PREFIX}/lib/sonvale")
# Exec takes a quoted path; inside the quotes ", `, $ and \ are escaped with a backslash.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted_folder "${program_folder}")
# The entry's string rules then double every backslash, and a percent sign is doubled as
# field codes begin with one.
string(REPLACE "\\" "\\\\" quoted_folder "${quoted_folder}")
string(REPLACE "%" "%%" quoted_folder "${quoted_folder}")
foreach(program IN LISTS SONVALE_LAUNCHER_PROGRAMS)
  file(MAKE_DIRECTORY "${root}/bin")
  file(CREATE_LINK "../lib/sonvale/${program}" "${root}/bin/${program}" SYMBOLIC)
  message(STATUS "Installing: ${root}/bin/${program}")
  set(SONVALE_EXEC "\"${quoted_folder}/${program}\"")
  configure_file("${SONVALE_LAUNCHER_SOURCE}/${program}.desktop.in"
                 "${root}/share/applications/${program}.desktop" @ONLY)
  message(STATUS "Installing: ${root}/share/applications/${program}.desktop")
endforeach()

# Runs at install time: the player host's autostart entry, whose Exec names the host in the
# program folder under the prefix being installed to. It goes where the session looks for it:
# for the user's own prefix (the one whose share folder is $XDG_DATA_HOME, ~/.local by
# default) into the user's autostart folder; else into the prefix's xdg/autostart of its
# configuration folder (/etc/xdg/autostart for /usr).
set(program "${CMAKE_INSTALL_PREFIX}/lib/sonvale/sonvale-player-host")
# Exec takes a quoted path; inside the quotes ", `, $ and \ are escaped with a backslash; the
# entry's string rules then double every backslash, and a percent sign is doubled.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(SONVALE_EXEC "\"${quoted}\"")

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(data_home "$ENV{XDG_DATA_HOME}")
if(NOT data_home AND DEFINED ENV{HOME})
  set(data_home "$ENV{HOME}/.local/share")
endif()
set(config_home "$ENV{XDG_CONFIG_HOME}")
if(NOT config_home AND DEFINED ENV{HOME})
  set(config_home "$ENV{HOME}/.config")
endif()
if(data_home)
  get_filename_component(data_home "${data_home}" ABSOLUTE)
endif()
if("$ENV{DESTDIR}" STREQUAL "" AND data_home AND config_home AND "${prefix}/share" STREQUAL "${data_home}")
  set(autostart "${config_home}/autostart")
elseif(prefix STREQUAL "/usr")
  set(autostart "$ENV{DESTDIR}/etc/xdg/autostart")
else()
  set(autostart "$ENV{DESTDIR}${prefix}/etc/xdg/autostart")
endif()
configure_file("${SONVALE_AUTOSTART_SOURCE}" "${autostart}/sonvale-player-host.desktop" @ONLY)
message(STATUS "Installing: ${autostart}/sonvale-player-host.desktop")

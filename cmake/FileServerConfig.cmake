# The file server's configuration of an installation (config/tessilyConfig.json):
# its "http_port" is where `startvmr IMAGE true` serves the image. An installation
# gets one that serves on any machine (0: a free port the system picks); a file
# that is there already is the user's and stays as it is. The staging at
# configure time and the install step both call this function.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledTextFile.cmake)

function(vantrel_provide_file_server_config file)
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    vantrel_write_installed_text("${file}" "{\n  \"http_port\": 0\n}\n")
  endif()
endfunction()

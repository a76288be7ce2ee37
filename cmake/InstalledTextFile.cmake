# A text file the installation holds and every user who runs its programs
# reads (the registry file, the file server's configuration): written with
# the modes of the rest of the installation, whatever the umask of the user
# who installs it.
function(vantrel_write_installed_text file text)
  file(WRITE "${file}" "${text}")
  file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

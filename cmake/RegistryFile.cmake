# The registry file of an installation, in the Windows .reg export format: ROOT
# (with a trailing separator) as the installation path of vantrel and of the KVM
# viewer, which is installed beside it in ROOT/bin. The staging at configure
# time and the install step both write it with this function.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledTextFile.cmake)

function(vantrel_write_registry file root)
  string(REPLACE "\\" "\\\\" escaped "${root}/")
  string(CONCAT text
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\n"
    "\"InstallationPath\"=\"${escaped}\"\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n"
    "\"InstallationPath\"=\"${escaped}\"\n")
  vantrel_write_installed_text("${file}" "${text}")
endfunction()

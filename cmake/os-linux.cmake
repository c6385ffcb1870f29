# What the Linux build needs of the machine, and the version resource it does without.
find_package(PkgConfig REQUIRED)
# GLOBAL so that velmora-sim's window and the test helpers link the same target.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
# X-Resource: the server's own word on which process owns a window's client.
pkg_check_modules(XCB_RES REQUIRED IMPORTED_TARGET xcb-res)

# A Linux program carries its version compiled in; nothing to add.
function(velmora_version_resource target)
endfunction()

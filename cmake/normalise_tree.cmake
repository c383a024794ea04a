# normalise_tree(DIR EPOCH): gives DIR and everything in it the time EPOCH (seconds since 1970)
# and a mode that no umask chose: folders and programs (a file with any execute bit) rwxr-xr-x,
# every other file rw-r--r--. Archives and the installer record both, so that what they record
# is the same whoever builds them, wherever and whenever. Uses find, chmod and touch.
function(normalise_tree dir epoch)
  execute_process(
    COMMAND find ${dir} -type d -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND find ${dir} -type f -perm /0111 -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND find ${dir} -type f ! -perm /0111 -exec chmod 0644 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND find ${dir} -exec touch -h -d @${epoch} {} +
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

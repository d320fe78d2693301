# Libraries beyond Qt. Each unit that needs one adds it here.
function(velmorath_link_dependencies target)
endfunction()

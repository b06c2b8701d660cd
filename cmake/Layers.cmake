# The engine's layers, lowest first, as "name:rank:folder[,folder...]" (folders below src/).
# A file belongs to the layer of the longest folder that holds it. A file may include headers of
# its own layer and of every layer of a lower rank; layers of one rank (Render, Input, Sound)
# are siblings and do not include each other. docs/architecture.md draws the same table.
set(KORSAVIA_LAYERS
    "base:0:base"
    "platform:1:platform"
    "core:2:core"
    "script:3:script"
    "scene:4:scene"
    "Render:5:Render"
    "Input:5:Input"
    "Sound:5:Sound"
    "interface:6:interface"
    "gamedata:7:gamedata"
    "physics:8:physics"
    "world:9:world,AI"
    "game:10:game"
    "app:11:app")

# Splits one entry of the table: out_name, out_rank and out_folders (a list).
function(korsavia_layer_fields entry out_name out_rank out_folders)
    string(REPLACE ":" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 rank)
    list(GET fields 2 folders)
    string(REPLACE "," ";" folders "${folders}")
    set(${out_name} "${name}" PARENT_SCOPE)
    set(${out_rank} "${rank}" PARENT_SCOPE)
    set(${out_folders} "${folders}" PARENT_SCOPE)
endfunction()

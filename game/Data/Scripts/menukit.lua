-- menukit: what every menu screen's script shares, read by each of them with
-- dofile("Data\\Scripts\\menukit.lua") (a loose file of the game folder). It is not a script of
-- the list: each screen's script calls RunScreen with its own description and never returns.
--
-- A screen is two interfaces: the buttons' screen <name>1024.int (layer 2, with the cursor),
-- which "main" creates and activates and whose owner is the screen's script, and a backdrop
-- that the script creates itself (never activated, so nothing on it takes the mouse). The
-- backdrop carries "focus" windows, the keyboard's highlight, which this code moves behind the
-- chosen button.
--
-- Commands the screen's script handles (any other is ignored):
--   add_object <screen>       main activated the buttons' screen: its handle (the reference
--                             handed over is given back at once; main keeps its own)
--   show <params>             main shows the screen: drawn from now on, the highlight on the
--                             first button; the description's Show gets the parameters
--   delete_object             the screen was deactivated: no more drawing, keys ignored
--   button <name>             a click (or a test) presses the button
--   key_action <action>,<1|0> up/left and down/right/menu_next (Tab) move the highlight,
--                             menu_select (Enter) presses, menu (Esc) goes back
--   mouse_move <x>,<y>        the highlight follows the mouse onto a button
--   anything the description's commands table names
-- Pressing a button, or going back, reports "choice" with "<screen>,<button>" (or
-- "<screen>,back") to "main", unless the description's Press or Back handles it (they answer
-- true when they did).
--
-- A backdrop the game could not make (no memory for it now: CreateInterface answers the null
-- object) is not kept: the screen waits, drawing nothing, and takes the "show" again every
-- RETRY_FRAMES frames until the backdrop is made, so it comes up whole.

local NOTHING = StringToPointer("0")   -- the null object: what a call that made nothing answers
local RETRY_FRAMES = 30                -- how often a backdrop not made is asked for again

-- A screen script's log line maker: with KORSAVIA_LOG set, Say(text) prints "<name>: text".
function Sayer(name)
    local verbose = os.getenv("KORSAVIA_LOG") ~= nil
    return function(text)
        if verbose then print(name .. ": " .. text) end
    end
end

-- Runs a screen. spec fields:
--   name       the script's and the buttons' screen's name
--   back       the backdrop's name (a string, or a function of the screen giving it); nil: none
--   backLayer  the backdrop's layer (0)
--   buttons    the button names in the keyboard's order
--   size       function(name) -> width, height of a button (320, 60 when absent)
--   focusOf    function(name) -> the backdrop's highlight window for that button ("focus")
--   Show, Press, Back, Focused, Tick  function(screen, ...) hooks; commands: {name = function(screen, ...)}
--   Key        function(screen, action) -> true when it handled a pressed key_action itself
--   Hide       function(screen) when the screen is deactivated
function RunScreen(spec)
    local screen = {name = spec.name, front = nil, back = nil, shown = false, focus = nil, hidden = {}}
    local backs = {}
    local waiting = nil                  -- the parameters of a "show" whose backdrop is not made yet
    local sinceAsked = 0                 -- frames since it was last asked for
    local focusWindows = {}

    local function Size(name)
        if spec.size then return spec.size(name) end
        return 320, 60
    end
    local function FocusOf(name)
        return spec.focusOf and spec.focusOf(name) or "focus"
    end
    for _, name in ipairs(spec.buttons or {}) do focusWindows[FocusOf(name)] = true end

    -- The buttons the keyboard can reach now, in order.
    local function Reachable()
        local list = {}
        for _, name in ipairs(screen.buttons or spec.buttons or {}) do
            if not screen.hidden[name] then table.insert(list, name) end
        end
        return list
    end

    function screen.Report(choice)
        SendCommandByName("main", "choice", spec.name .. "," .. choice)
    end

    -- Moves the highlight behind a button (nil: hides it).
    function screen.Focus(name)
        screen.focus = name
        if not screen.back or not screen.front then return end
        for window in pairs(focusWindows) do SetWindowVisible(screen.back, window, false) end
        if name then
            local x, y = GetWindowPosition(screen.front, name)
            local window = FocusOf(name)
            SetWindowPosition(screen.back, window, x - 16, y - 16)
            SetWindowVisible(screen.back, window, true)
        end
        UpdateInterfaceBuffers(screen.back)
        if spec.Focused then spec.Focused(screen, name) end
    end

    -- Shows or hides a button; a hidden one leaves the keyboard's order.
    function screen.SetVisible(name, visible)
        screen.hidden[name] = not visible or nil
        if screen.front then
            SetWindowVisible(screen.front, name, visible)
            UpdateInterfaceBuffers(screen.front)
        end
        if not visible and screen.focus == name then screen.Focus(Reachable()[1]) end
    end

    -- The keyboard's order from now on (a screen whose buttons change, such as a question).
    function screen.SetOrder(names, focus)
        screen.buttons = names
        screen.Focus(focus or Reachable()[1])
    end

    local function SetTextOn(interface, item, text)
        if interface then
            SetText(interface, item, text)
            UpdateInterfaceBuffers(interface)
        end
    end
    function screen.SetText(item, text) SetTextOn(screen.front, item, text) end
    -- A text of the backdrop (the lines under a title).
    function screen.SetBackText(item, text) SetTextOn(screen.back, item, text) end

    local function Step(delta)
        local list = Reachable()
        if #list == 0 then return end
        local at = 0
        for i, name in ipairs(list) do if name == screen.focus then at = i end end
        if at == 0 then
            at = delta > 0 and 1 or #list
        else
            at = (at - 1 + delta + #list) % #list + 1
        end
        screen.Focus(list[at])
    end

    local function Press(name)
        if not name or screen.hidden[name] then return end
        local known = false
        for _, button in ipairs(screen.buttons or spec.buttons or {}) do known = known or button == name end
        if not known then return end
        screen.Focus(name)
        if not (spec.Press and spec.Press(screen, name)) then screen.Report(name) end
    end

    local function Back()
        if not (spec.Back and spec.Back(screen)) then screen.Report("back") end
    end

    local handlers = {
        add_object = function(object)
            screen.front = StringToPointer(object)
            Release(screen.front)
        end,
        delete_object = function()
            screen.shown = false
            waiting = nil
            if spec.Hide then spec.Hide(screen) end
        end,
        show = function(...)
            local name = spec.back
            if type(name) == "function" then name = name(screen, ...) end
            screen.back = nil
            waiting, sinceAsked = nil, 0
            if name and CreateInterface then
                if not backs[name] then
                    local made = CreateInterface(name, spec.backLayer or 0)
                    backs[name] = made ~= NOTHING and made or nil
                end
                screen.back = backs[name]
                if not screen.back then
                    screen.shown = false
                    waiting = {...}
                    return
                end
            end
            screen.shown = true
            screen.buttons = nil
            if spec.Show then spec.Show(screen, ...) end
            screen.Focus(Reachable()[1])
        end,
        button = function(name) if screen.shown then Press(name) end end,
        key_action = function(action, pressed)
            if not screen.shown or pressed ~= "1" then return end
            if spec.Key and spec.Key(screen, action) then return end
            if action == "down" or action == "right" or action == "menu_next" then
                Step(1)
            elseif action == "up" or action == "left" then
                Step(-1)
            elseif action == "menu_select" then
                Press(screen.focus)
            elseif action == "menu" then
                Back()
            end
        end,
        mouse_move = function(x, y)
            if not screen.shown or not screen.front then return end
            x, y = (tonumber(x) or -1) * 1024, (tonumber(y) or -1) * 768
            for _, name in ipairs(Reachable()) do
                local left, top = GetWindowPosition(screen.front, name)
                local w, h = Size(name)
                if x >= left and y >= top and x < left + w and y < top + h then
                    if name ~= screen.focus then screen.Focus(name) end
                    return
                end
            end
        end,
    }

    while true do
        while SetNextCommand(globalObject) do
            local command = GetCurrentCommand(globalObject)
            local handler = handlers[command]
            if handler then
                handler(GetCurrentParams(globalObject))
            elseif spec.commands and spec.commands[command] then
                spec.commands[command](screen, GetCurrentParams(globalObject))
            end
        end
        sinceAsked = sinceAsked + 1
        if waiting and sinceAsked >= RETRY_FRAMES then handlers.show(unpack(waiting)) end
        if screen.shown then
            if spec.Tick then spec.Tick(screen) end
            if screen.back then UpdateInterface(screen.back) end
            if screen.front then UpdateInterface(screen.front) end
        end
        Update()
    end
end

-- The peer of the game's busiest place: a 1024x768 window, vsync off, no audio.
function love.conf(t)
  t.identity = "hm-place-peer"
  t.window.title = "place peer"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
  t.window.resizable = false
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.video = false
  t.modules.touch = false
end

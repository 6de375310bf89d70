-- What the game draws in the mill's back room (scene c01_puzzles), in LÖVE
-- 11.4: the pictures of layout.txt, bottom to top, each line
--   file x y qx qy qw qh alpha
-- the part (qx, qy, qw, qh) of img/<file>.png drawn at (x, y) with the alpha;
-- a file "-" is a picture the game makes itself (words of the HUD and the
-- task list), drawn here as a blank picture of the same size. A file used
-- by several lines is one image, as the game shares one texture.
-- Frame pacing as the game's: sleep until the slot, next slot = now + 16 ms.
-- Env: PEER_STATUS = file to write "frame N\ntop Place\n" to each frame
-- (written aside and renamed over, as the game does with HM_TEST_STATUS).
local steps = {}
local statusFile = os.getenv("PEER_STATUS")
local frameCount = 0

function love.load()
  love.graphics.setDefaultFilter("linear", "linear")
  local images = {}
  for line in love.filesystem.lines("layout.txt") do
    local file, x, y, qx, qy, qw, qh, a = line:match("^(%S+) (%-?%d+) (%-?%d+) (%d+) (%d+) (%d+) (%d+) ([%d.]+)$")
    if file then
      local img
      if file == "-" then
        img = love.graphics.newImage(love.image.newImageData(tonumber(qw), tonumber(qh)))
        qx, qy = 0, 0
      else
        img = images[file]
        if not img then
          img = love.graphics.newImage("img/" .. file .. ".png")
          images[file] = img
        end
      end
      local quad = love.graphics.newQuad(qx, qy, qw, qh, img:getDimensions())
      steps[#steps + 1] = {img = img, quad = quad, x = tonumber(x), y = tonumber(y), a = tonumber(a)}
    end
  end
end

function love.draw()
  for _, s in ipairs(steps) do
    love.graphics.setColor(1, 1, 1, s.a)
    love.graphics.draw(s.img, s.quad, s.x, s.y)
  end
end

local function writeStatus()
  if not statusFile then return end
  local aside = statusFile .. ".new"
  local out = io.open(aside, "w")
  if not out then return end
  out:write("frame ", frameCount, "\ntop Place\n")
  out:close()
  os.rename(aside, statusFile)
end

function love.run()
  love.load()
  love.timer.step()
  local period = 0.016
  local nextFrame = 0
  return function()
    local now = love.timer.getTime()
    if now < nextFrame then love.timer.sleep(nextFrame - now) end
    now = love.timer.getTime()
    love.timer.step()
    writeStatus()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    love.draw()
    love.graphics.present()
    frameCount = frameCount + 1
    nextFrame = now + period
  end
end

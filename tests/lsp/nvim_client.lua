-- Neovim's own LSP client against zavo6502-lsp, started by the configuration
-- Neovim was given (contrib/README.md's block): opens a file, waits for the
-- diagnostics, asks hover and definition where ZAVO_ARGS says and writes what
-- came back to ZAVO_ARGS.out, one fact a line. Works with Neovim 0.7 and later.
local args = ZAVO_ARGS
local lines = {}
local function fail(message)
  io.stderr:write(message .. "\n")
  vim.cmd("cquit 1")
end

-- Neovim opened the file itself, so that the configuration's autocommand ran.
local buf = vim.api.nvim_get_current_buf()
local client_id = nil
vim.wait(60000, function()
  for id, client in pairs(vim.lsp.buf_get_clients(buf)) do
    if client.name == "zavo6502" then client_id = id end
  end
  return client_id ~= nil
end, 20)
if not client_id then fail("no zavo6502 client attached to the buffer") end

if not vim.wait(60000, function() return #vim.diagnostic.get(buf) > 0 end, 20) then
  fail("no diagnostics arrived")
end
for _, d in ipairs(vim.diagnostic.get(buf)) do
  table.insert(lines, string.format("diagnostic %d %d %s", d.lnum, d.severity, d.message))
end

-- The first place `text` stands in the buffer, `offset` columns in.
local function position(text, offset)
  for n, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    local col = line:find(text, 1, true)
    if col then return { line = n - 1, character = col - 1 + offset } end
  end
  fail("not in the buffer: " .. text)
end

local function ask(method, text, offset)
  local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = position(text, offset) }
  local answers = vim.lsp.buf_request_sync(buf, method, params, 60000)
  local answer = answers and answers[client_id]
  if not answer or answer.err then fail(method .. " failed at " .. text) end
  return answer.result
end

for _, place in ipairs(args.hover) do
  local result = ask("textDocument/hover", place[1], place[2])
  table.insert(lines, "hover " .. place[1])
  for _, l in ipairs(vim.split(result.contents.value, "\n", { plain = true })) do
    table.insert(lines, "  " .. l)
  end
end
for _, place in ipairs(args.definition) do
  local result = ask("textDocument/definition", place[1], place[2])
  local loc = result[1] or result
  table.insert(lines, string.format("definition %s -> %s:%d:%d", place[1], vim.uri_to_fname(loc.uri),
    loc.range.start.line, loc.range.start.character))
end

vim.lsp.stop_client(client_id)
vim.wait(10000, function() return vim.lsp.get_client_by_id(client_id) == nil end, 20)
vim.fn.writefile(lines, args.out)
vim.cmd("qall!")

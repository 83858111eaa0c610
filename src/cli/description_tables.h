/*
 * Holds two constant key-to-text tables, one for templates and one for SDK modules, and a lookup
 * that works on either. The template keys are also copied at compile time into TEMPLATE_NAMES, so
 * the names that are described and the names offered as choices come from one place. Row order
 * matters for the templates, because it carries over to that list.
 */
#pragma once
// One-line descriptions of the project templates and the SDK modules, shown by
// the discovery commands. TEMPLATE_DESCRIPTIONS also fixes the template names
// and their order, which `new --template` accepts.
#include <array>
#include <string_view>

// Both views point at string literals, so copies of a row or of its key stay valid for the whole
// run.
struct Description {
  std::string_view key;
  std::string_view text;
};

// The array size has to follow the number of rows. One row too many does not compile, but one too
// few compiles and leaves an empty row at the end, whose empty key would also enter
// TEMPLATE_NAMES.
inline constexpr std::array<Description, 19> TEMPLATE_DESCRIPTIONS = {{
    {"hello", "最小構成のNROM起動サンプル。RESET/NMI/IRQとCHR空データの確認用。"},
    {"sprite", "OAM DMAと16x16風スプライト表示の基本サンプル。"},
    {"pad", "コントローラ入力読み取りの基本サンプル。"},
    {"sound", "APUの簡単な効果音・ビープ音確認用サンプル。"},
    {"ppu", "PPU初期化、パレット、ネームテーブル転送、文字表示の確認用。"},
    {"chr_sprite", "外部CHR-ROMとスプライト表示の確認用。"},
    {"text", "実行時の文字列表示とPPU_TEXT_ROUTINES確認用。"},
    {"scroll", "カラフル背景、BGスクロール、パッド移動のデモ。"},
    {"side_scroll", "横スクロールゲーム骨格と簡易MML BGMのデモ。"},
    {"mml_sound", "簡易MML/APU音楽再生だけを試すサンプル。"},
    {"action_game", "ジャンプ、足場、簡易当たり判定、横スクロールのゲーム骨格。"},
    {"map_collision", "マップ由来の床・壁・穴判定を持つ横スクロール実験。"},
    {"galaxy_shooter", "ギャラクシアン風シューティング。敵弾、スコア、ステージ、BGM対応。"},
    {"block_breaker", "レインボーブロック崩し。タイトルデモ、BGM、SE、GAME OVER対応。"},
    {"multi_file_demo", "複数asmソースをsources=[...]で結合する分割開発サンプル。"},
    {"diagnostics_demo", "診断表示・警告・未定義シンボル候補を確認する壊れたサンプル。"},
    {"block_breaker_sdk", "v2.0標準SDK実使用版ブロック崩し。分割構成とnes/*標準ライブラリ利用の見本。"},
    {"shooter_sdk", "v2.0標準SDK実使用版シューティング。分割構成とnes/*標準ライブラリ利用の見本。"},
    {"reversi_famicom", "v2.1.7ファミコン版リバーシ。自動パス、終局待機、カラフルタイトル/結果画面、CPU対戦対応。"},
}};

// Keys are paths relative to the sdk directory with forward slashes, the form sdk_module_key
// produces. A module file without a row here is still discovered, but its description is empty.
inline constexpr std::array<Description, 20> SDK_DESCRIPTIONS = {{
    {"nes/nes.inc", "NES SDK総合インクルード。基本モジュールをまとめて読み込む。"},
    {"nes/nrom.inc", "iNESヘッダ、NROM用PRG/CHRセグメント、ベクタ周辺の土台。"},
    {"nes/ppu.inc", "PPU初期化、VBlank待ち、VRAMアドレス、スクロール、BG転送。"},
    {"nes/ppu_text.inc", "PPUへの簡易文字列表示ルーチンとテキスト支援。"},
    {"nes/palette.inc", "BG/Spriteパレット定義と転送支援。"},
    {"nes/pad.inc", "標準コントローラ読み取り、pad1_state/pad1_new管理。"},
    {"nes/sprite.inc", "OAMシャドウ、OAM DMA、スプライト設定支援。"},
    {"nes/nmi.inc", "NMIフレーム同期、NMI_WAIT_FRAMEなどの心拍機構。"},
    {"nes/chr.inc", "CHR-ROM空埋め、ファイル読み込み、8KB CHRバンク支援。"},
    {"nes/apu.inc", "APU初期化、簡易MML、Pulse/Noise効果音支援。"},
    {"nes/memory.inc", "メモリクリア、コピー、フィル系の小型支援。"},
    {"nes/vectors.inc", "NMI/RESET/IRQベクタ出力支援。"},
    {"nes/metatile.inc", "メタタイル風マップ・当たり判定実験用の支援。"},
    {"nes/game.inc", "標準ゲーム骨格ライブラリ。状態定数、ゲーム用ZP、BOOT支援、スコア支援。"},
    {"nes/title.inc", "タイトル画面、点滅、アトラクトデモ遷移用タイマー支援。"},
    {"nes/hud.inc", "スコア、ステージ、残機などのHUDスプライト表示支援。"},
    {"nes/collision.inc", "点対矩形、矩形対矩形、座標クランプなどの当たり判定支援。"},
    {"nes/sfx.inc", "パドル、ブロック破壊、壁反射、ミス、クリアなど共通効果音。"},
    {"nes/breaker.inc", "ブロック崩し用の定数、ZP、パドル移動、ボール初期化支援。"},
    {"nes/shooter.inc", "シューティング用の定数、ZP、自機移動、弾発射支援。"},
}};

// The template names alone, in table order.
inline constexpr std::array<std::string_view, TEMPLATE_DESCRIPTIONS.size()> TEMPLATE_NAMES = [] {
  // Runs at compile time and takes its length from the table, so it needs no edit when rows are
  // added.
  std::array<std::string_view, TEMPLATE_DESCRIPTIONS.size()> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = TEMPLATE_DESCRIPTIONS[i].key;
  return names;
}();

// The description of `key`, or the empty text when the table has none.
template <size_t N>
constexpr std::string_view find_description(const std::array<Description, N>& table,
                                            std::string_view key) {
  // Compares whole keys with case, so "game.inc" does not find "nes/game.inc". The first match
  // wins if a key is repeated.
  for (const Description& d : table)
    if (d.key == key) return d.text;
  return {};
}

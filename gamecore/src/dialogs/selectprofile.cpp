/*
 * Keeps the current player's name in the configuration in step with the profiles held by
 * ProfileManager. MainMenuProfileManager settles who is playing and opens a dialog when there is
 * nobody to choose. SelectProfileDialog works on a selected key and a scroll position and opens
 * the create and delete dialogs on top of itself. Those report back through setSelectedProfile()
 * and ID_DELETE_CONFIRMED, and the list is rebuilt from the manager when the chooser becomes the
 * top mode again. The chosen key reaches the configuration when the chooser is closed, not on each
 * click.
 */
#include "dialogs/selectprofile.h"

#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const char* const kCurrentPlayer = "CurrentPlayerName";

// At most one name dialog of a run carries the bad-configuration mark.
bool s_bBadConfigMarked = false;

// The low bound is tested first, then the high one, so an empty range gives hi: clampInt(0, 0, -1)
// is -1. The delete step in SelectProfileDialog::onCallback() relies on this for an empty list.
int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A missing theme counts as having no style, so callers keep the button's default look.
bool themeHasButtonStyle(const char* style) {
  SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
  return theme && theme->hasButtonStyle(style);
}

SmartPtr<Image> longSeparator() { return GameApp::getInstance()->getTheme()->getLongSeparator(); }

}  // namespace

// ---------------------------------------------------------------------------
// __CleanupTempImages

__CleanupTempImages::__CleanupTempImages() : m_lNames(GameApp::getInstance()->getCachedImageNames()) {}

// Passes on the image names noted at construction, so an instance at the top of a function drops
// from the cache what was loaded during that function.
__CleanupTempImages::~__CleanupTempImages() { GameApp::getInstance()->unloadImagesExcept(m_lNames); }

// ---------------------------------------------------------------------------
// MainMenuProfileManager

MainMenuProfileManager::MainMenuProfileManager(ProfileManager* manager) : m_pManager(manager) {}

MainMenuProfileManager::~MainMenuProfileManager() {}

// Without a chooser the dialog accepts any name that is not blank and selects nothing. The next
// checkCurrentProfile() then finds no current player and takes the first profile.
CreateProfileDialog* MainMenuProfileManager::createCreateProfileDialog() {
  return new CreateProfileDialog(m_pManager, nullptr);
}

SelectProfileDialog* MainMenuProfileManager::createSelectProfileDialog() {
  return new SelectProfileDialog(m_pManager, false);
}

bool MainMenuProfileManager::isPlayPressed() {
  // The flag is the text "true" in the configuration, written by SelectProfileDialog when it gets
  // ID_PLAY.
  return GameApp::getInstance()->getConfig("ProfilePlayPressed") == "true";
}

void MainMenuProfileManager::openDialog() {
  QTRACE();
  GameApp::getInstance()->pushMode(createSelectProfileDialog());
}

// Returns 0 when a create dialog was pushed, 1 when the current player differs from the one seen
// by the last call, and 2 when it is the same. If the configuration names "bob" but bob has no
// profile, the first pass clears the name and the second takes the first existing profile, or
// opens the dialog when there is none.
int MainMenuProfileManager::checkCurrentProfile() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  int answer;
  while (true) {
    String current = app->getConfig(kCurrentPlayer);
    if (current == "") {
      List<String> names = m_pManager->getProfileNames();
      if (names.isEmpty()) {
        CreateProfileDialog* dialog = createCreateProfileDialog();
        // disallowCancel() has to come before the push, because onBeginMode() reads the flag when
        // it decides whether to make a Cancel button.
        dialog->disallowCancel();
        if (app->getConfigState() == 2 && !s_bBadConfigMarked) {
          dialog->setBadConfig(true);
          s_bBadConfigMarked = true;
        }
        app->pushMode(dialog);
        return 0;
      }
      current = names.get(0);
      app->setConfig(kCurrentPlayer, current.getChars());
    }
    if (current == m_sCurrentName) {
      answer = 2;
      break;
    }
    // Remembered before the profile is looked up, so the next call compares against this name.
    m_sCurrentName = current;
    if (m_pManager->hasProfile(current.getChars())) {
      answer = 1;
      break;
    }
    // A current player whose profile is gone: start again without one.
    app->setConfig(kCurrentPlayer, "");
  }
  // Reached with answers 1 and 2; when the create dialog was pushed, the function has returned
  // without saving.
  m_pManager->saveProfiles();
  app->saveConfig();
  return answer;
}

// ---------------------------------------------------------------------------
// SelectProfileDialog

SelectProfileDialog::SelectProfileDialog(ProfileManager* manager, bool sortNames)
    : DialogMode(true),
      m_pManager(manager),
      m_iVisibleRows(5),
      m_iMaxFirst(0),
      m_iFirst(0),
      m_sSelProfile(ProfileManager::keyOf(GameApp::getInstance()->getConfig(kCurrentPlayer).getChars())),
      m_iSelIndex(-1),
      m_bScrollToSelection(true),
      m_bSortNames(sortNames),
      m_iLastClickTicks(0),
      m_bNameClicked(false) {}

SelectProfileDialog::~SelectProfileDialog() {}

void SelectProfileDialog::onBeginMode() {
  QTRACE();
  // Declared first so that the name list is taken before the dialog loads its images, and so that
  // it is destroyed last, after the local smart pointers below have let go.
  __CleanupTempImages cleanup;
  GameApp* app = GameApp::getInstance();
  SmartPtr<Theme> theme = app->getTheme();
  DialogMode::onBeginMode();
  SmartPtr<Table> table = getTable();
  table->addRow();
  addTitle("SPD_SelectProfile", 36);

  SmartPtr<Table> list = new Table(this);
  if (app->hasString("SPD_ProfileNameSpacing"))
    list->setRowSpacing(Qel::stringToInt(app->getString("SPD_ProfileNameSpacing")));
  if (theme->hasFrameStyle("ListboxFrame")) list->setFrameStyle("ListboxFrame");
  // Runs one past the visible rows because row 0 is the create button. With 5 visible rows the
  // names get the ids ID_CREATE + 1 to ID_CREATE + 5.
  for (int i = 0; i <= m_iVisibleRows; ++i) {
    list->addRow();
    SmartPtr<Button> button;
    if (i == 0) {
      button = new Button("SPD_CreateNew", ID_CREATE);
      if (app->hasString("SPD_CreateNew_BtnStyle")) {
        const char* style = app->getString("SPD_CreateNew_BtnStyle");
        if (theme->hasButtonStyle(style)) button->setStyle(style);
      }
    } else {
      SmartPtr<ToggleButton> name = new ToggleButton("-", ID_CREATE + i);
      if (themeHasButtonStyle("ListboxItem")) name->setStyle("ListboxItem");
      m_lNameButtons.add(name);
      button = name;
    }
    addControl(button);
    list->addItem(button, 36);
  }

  SmartPtr<Table> scroll = new Table(this);
  scroll->setFlags(0);
  // Each entry also points at the member that keeps its button, since refreshList() needs both
  // arrows later to enable or disable them.
  const struct {
    const char* key;
    int id;
    const char* style;
    SmartPtr<Button>* slot;
  } arrows[] = {{"SPD_Up", ID_UP, "ListboxScrollBtnUp", &m_pUpButton},
                {"SPD_Down", ID_DOWN, "ListboxScrollBtnDown", &m_pDownButton}};
  for (const auto& a : arrows) {
    SmartPtr<Button> button = new Button(a.key, a.id);
    if (themeHasButtonStyle(a.style))
      button->setStyle(a.style);
    else if (themeHasButtonStyle("ListboxScrollBtn"))
      button->setStyle("ListboxScrollBtn");
    addControl(button);
    scroll->addRow();
    scroll->addItem(button, 2);
    *a.slot = button;
  }

  SmartPtr<Table> middle = new Table(this);
  middle->addRow();
  middle->addCell(1);
  middle->addItem(list, 36);
  middle->addCell(1);
  middle->setCellFlags(Cell::FLAG_NO_STRETCH);
  middle->addItem(scroll, 36);
  table->addRow();
  table->addItem(middle, 36);

  SmartPtr<Table> bottom = new Table(this);
  bottom->addRow();
  const struct {
    const char* key;
    int id;
  } buttons[] = {{"SPD_Select", ID_SELECT}, {"SPD_Delete", ID_DELETE}, {"SPD_Cancel", ID_CANCEL}};
  for (const auto& b : buttons) {
    bottom->addCell(1);
    bottom->addItem(makeButton(b.key, b.id), 9);
  }
  table->addRow();
  table->addItem(bottom, 36);
}

void SelectProfileDialog::onEndMode() {
  QTRACE();
  // Whatever ends the dialog must first leave m_sSelProfile on an existing profile, or this
  // throws.
  if (!m_pManager->hasProfile(m_sSelProfile.getChars()))
    QTHROW(Qel::AssertFailException, "Assertion failed : m_pManager->hasProfile(m_sSelProfile)");
}

void SelectProfileDialog::onBecomeTop() {
  QTRACE();
  DialogMode::onBecomeTop();
  // Picks up what a create or delete dialog changed while it lay on top; neither of them refreshes
  // the list itself.
  refreshList();
  onListChanged();
}

void SelectProfileDialog::onListChanged() {}

// Row numbers and m_iSelIndex are positions in this list. Drawing and click handling must both
// fetch it here, or a sorted dialog would select a different name from the one shown.
List<String> SelectProfileDialog::getProfileNames() {
  List<String> names = m_pManager->getProfileNames();
  if (m_bSortNames) names.sort();
  return names;
}

void SelectProfileDialog::refreshList() {
  QTRACE();
  // All rows are hidden first, and the loop at the end shows just those that have a name.
  for (int i = 0; i < m_lNameButtons.size(); ++i) m_lNameButtons.get(i)->setVisible(false);
  const List<String> names = getProfileNames();
  // The selection is held by key and its index is looked up anew, because creating or deleting a
  // profile shifts the positions.
  m_iSelIndex = names.indexOf(m_sSelProfile);
  if (m_iSelIndex < 0) {
    if (m_sSelProfile == "") {
      // Nothing is selected, as after deleting the last profile, so a name must be entered. The
      // rest of the refresh waits until this dialog is on top again.
      openCreateDialog(m_pManager, false);
      return;
    }
    QTHROW(Qel::AssertFailException, "Assertion failed : false");
  }
  // The highest first row that still fills the list: 8 names in 5 rows give 3. With 3 names the
  // result of -2 becomes 0, which disables both arrows.
  m_iMaxFirst = names.size() - m_iVisibleRows;
  if (m_iMaxFirst < 0) m_iMaxFirst = 0;
  // The list may have become shorter since the last refresh.
  m_iFirst = clampInt(m_iFirst, 0, m_iMaxFirst);
  if (m_bScrollToSelection) {
    m_bScrollToSelection = false;
    // Puts the selection in the top row when enough names follow it. With 8 names and 5 rows,
    // index 2 appears in row 0, but index 6 is clamped to a first row of 3 and appears in row 3.
    m_iFirst = clampInt(m_iSelIndex, 0, m_iMaxFirst);
    onListChanged();
  }
  if (m_pUpButton) m_pUpButton->setEnabled(m_iFirst > 0);
  if (m_pDownButton) m_pDownButton->setEnabled(m_iFirst < m_iMaxFirst);
  for (int r = 0; r < m_iVisibleRows && r < m_lNameButtons.size() && m_iFirst + r < names.size(); ++r) {
    SmartPtr<ToggleButton> button = m_lNameButtons.get(r);
    // The list holds keys, so the name to display is read from the profile.
    button->setText(m_pManager->getProfile(names.get(m_iFirst + r).getChars())->getName().getChars());
    button->setVisible(true);
    button->setChecked(m_iFirst + r == m_iSelIndex);
  }
}

void SelectProfileDialog::setFirstVisible(int first) {
  QTRACE();
  // Clamped against the limit found by the last refresh; refreshList() then works out the limit
  // again and clamps once more.
  m_iFirst = clampInt(first, 0, m_iMaxFirst);
  refreshList();
  onListChanged();
}

void SelectProfileDialog::setSelectedProfile(String name) {
  // Stored as a key, because refreshList() searches the manager's names for it. The scroll flag
  // takes effect at the next refresh and is cleared there.
  m_sSelProfile = ProfileManager::keyOf(name.getChars());
  m_bScrollToSelection = true;
}

// Tests the key rather than the typed text, so two spellings with the same key count as one
// profile. At least one ASCII letter or digit is required: a key of "--" is refused, while "-7"
// passes if it is not taken.
bool SelectProfileDialog::isValidNewName(String name) {
  const String key = ProfileManager::keyOf(name.getChars());
  if (key.length() == 0 || m_pManager->hasProfile(key.getChars())) return false;
  for (const char* p = key.getChars(); *p; ++p) {
    const char c = *p;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

void SelectProfileDialog::saveAll() {
  m_pManager->saveProfiles();
  GameApp::getInstance()->saveConfig();
}

void SelectProfileDialog::selectAndClose() {
  QTRACE();
  if (m_sSelProfile == "") QTHROW(Qel::AssertFailException, "Assertion failed : m_sSelProfile != \"\"");
  GameApp::getInstance()->setConfig(kCurrentPlayer, m_sSelProfile.getChars());
  // Tested before saveAll(), so a selection without a profile throws before anything is saved.
  if (!m_pManager->hasProfile(m_sSelProfile.getChars()))
    QTHROW(Qel::AssertFailException, "Assertion failed : m_pManager->hasProfile(m_sSelProfile)");
  saveAll();
  endMode();
}

void SelectProfileDialog::onCallback(int id, intptr_t) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (id >= ID_FIRST_NAME) {
    // The row is found by comparing callback ids instead of by arithmetic on the id; an id that no
    // name button carries leaves it at -1.
    int row = -1;
    for (int i = 0; i < m_lNameButtons.size(); ++i)
      if (m_lNameButtons.get(i)->getCallbackId() == id) row = i;
    const List<String> names = getProfileNames();
    if (row < 0 || m_iFirst + row >= names.size()) {
      // A row without a name: it keeps its look and selects nothing.
      if (row >= 0) m_lNameButtons.get(row)->setChecked(false);
      return;
    }
    const int before = m_iSelIndex;
    // Makes the toggle buttons behave as one group: the clicked row ends up checked even if it was
    // checked before, and the others are cleared.
    for (int i = 0; i < m_lNameButtons.size(); ++i) m_lNameButtons.get(i)->setChecked(i == row);
    m_iSelIndex = m_iFirst + row;
    m_sSelProfile = names.get(m_iSelIndex);
    const unsigned int now = app->getTicks();
    // A double click needs two clicks on the same name within DOUBLE_CLICK_MS. m_bNameClicked
    // keeps the first click from pairing with the initial time of 0 when its row is already
    // selected.
    const bool twice = m_bNameClicked && m_iSelIndex == before && now - m_iLastClickTicks < DOUBLE_CLICK_MS;
    m_iLastClickTicks = now;
    m_bNameClicked = true;
    if (twice) onCallback(ID_SELECT, 0);
    return;
  }
  switch (id) {
    case ID_SELECT:
      selectAndClose();
      break;
    case ID_PLAY:
      app->setConfig("ProfilePlayPressed", "true");
      selectAndClose();
      break;
    case ID_DELETE:
      openDeleteDialog(m_pManager->getProfile(m_sSelProfile.getChars())->getName().getChars());
      break;
    case ID_CANCEL: {
      // If the current player still has a profile, cancelling leaves that player in place and
      // ignores the new selection. If that profile was deleted, the selection takes over, or the
      // first profile when the selection has none either.
      if (!m_pManager->hasProfile(app->getConfig(kCurrentPlayer).getChars())) {
        if (!m_pManager->hasProfile(m_sSelProfile.getChars())) {
          const List<String> lProfiles = m_pManager->getProfileNames();
          if (lProfiles.isEmpty()) QTHROW(Qel::AssertFailException, "Assertion failed : !lProfiles.isEmpty()");
          m_sSelProfile = lProfiles.get(0);
        }
        if (!m_pManager->hasProfile(m_sSelProfile.getChars()))
          QTHROW(Qel::AssertFailException, "Assertion failed : m_pManager->hasProfile(m_sSelProfile)");
        app->setConfig(kCurrentPlayer, m_sSelProfile.getChars());
      }
      // Cancel still saves, since profiles created or deleted while the dialog was open are not
      // undone.
      saveAll();
      endMode();
      break;
    }
    case ID_DELETE_CONFIRMED: {
      m_pManager->deleteProfile(m_sSelProfile.getChars());
      const List<String> names = getProfileNames();
      // Selects the name that moved into the deleted one's place, or the new last one: deleting
      // index 2 of 3 selects index 1. Deleting the sole profile gives -1 and an empty selection,
      // which makes the next refreshList() ask for a new name.
      m_iSelIndex = clampInt(m_iSelIndex, 0, names.size() - 1);
      m_sSelProfile = m_iSelIndex >= 0 && m_iSelIndex < names.size() ? names.get(m_iSelIndex) : String();
      break;
    }
    case ID_UP:
    case ID_DOWN:
      m_iFirst = clampInt(m_iFirst + (id == ID_UP ? -1 : 1), 0, m_iMaxFirst);
      refreshList();
      onListChanged();
      break;
    case ID_CREATE:
      openCreateDialog(m_pManager, true);
      break;
    default:
      break;
  }
}

// The wheel takes the same path as the arrow buttons, so the clamping there also stops it at both
// ends. It counts as handled even when the list cannot move.
bool SelectProfileDialog::onMouseButtonDown(int button, int, int) {
  QTRACE();
  if (button == GameApp::BUTTON_WHEEL_UP) {
    onCallback(ID_UP, 0);
    return true;
  }
  if (button == GameApp::BUTTON_WHEEL_DOWN) {
    onCallback(ID_DOWN, 0);
    return true;
  }
  return false;
}

void SelectProfileDialog::openCreateDialog(ProfileManager* manager, bool allowCancel) {
  QTRACE();
  // Passing this dialog lets the new one check names with isValidNewName() and hand back the
  // created name as the selection.
  CreateProfileDialog* dialog = new CreateProfileDialog(manager, this);
  if (!allowCancel) dialog->disallowCancel();
  GameApp::getInstance()->pushMode(dialog);
}

void SelectProfileDialog::openDeleteDialog(const char* displayName) {
  QTRACE();
  GameApp::getInstance()->pushMode(new DeleteProfileDialog(this, displayName));
}

// ---------------------------------------------------------------------------
// CreateProfileDialog

CreateProfileDialog::CreateProfileDialog(ProfileManager* manager, SelectProfileDialog* chooser)
    : DialogMode(true), m_bAllowCancel(true), m_bBadConfig(false), m_pSelectDialog(chooser), m_pManager(manager) {}

CreateProfileDialog::~CreateProfileDialog() {}

void CreateProfileDialog::onBeginMode() {
  QTRACE();
  __CleanupTempImages cleanup;
  GameApp* app = GameApp::getInstance();
  if (app->hasString("CPD_KeySounds")) {
    // The string lists sample names separated by spaces; empty parts from doubled spaces are
    // skipped.
    const List<String> names = String(app->getString("CPD_KeySounds")).split(" ");
    for (int i = 0; i < names.size(); ++i)
      if (names.get(i).length() > 0) m_lKeySounds.add(app->getSample(names.get(i).getChars()));
  }
  DialogMode::onBeginMode();
  SmartPtr<Table> table = getTable();
  table->addRow();
  table->addCell(2);
  addTitle("CPD_CreateProfile", 36);
  table->addRow();
  table->addCell(2);
  addLabel(app->getString("CPD_EnterYourName"), 4)->setTextAlign(4);

  m_pEditBox = new EditBox(0, 0, 10, 200, 1);
  addControl(m_pEditBox);
  // A default limit of 20, replaced below when CPD_MaxNameLength is set.
  m_pEditBox->setMaxLength(20);
  m_pEditBox->setTextColor(Color(255, 255, 255, 255));
  m_pEditBox->setCallbackId(ID_CHANGED);
  m_pEditBox->setFocus();
  if (app->hasString("CPD_MaxNameLength"))
    m_pEditBox->setMaxLength(Qel::stringToInt(app->getString("CPD_MaxNameLength")));
  if (app->hasString("SPD_AllowedChars")) m_pEditBox->setAllowedChars(app->getString("SPD_AllowedChars"));
  if (app->hasString("SPD_ForbiddenChars")) m_pEditBox->setForbiddenChars(app->getString("SPD_ForbiddenChars"));

  if (app->hasString("SPD_EditBoxStyle")) {
    // Parts 0 and 1 are read as numbers and part 2 as text in either branch, so the string must
    // have at least three parts.
    const List<String> t = String(app->getString("SPD_EditBoxStyle")).split(" ");
    auto num = [&t](int i) { return Qel::stringToInt(t.get(i).getChars()); };
    if (t.size() > 5)
      m_pEditBox->setBackgroundFrame(num(0), num(1), t.get(2).getChars(), num(3), num(4));
    else
      m_pEditBox->setBackgroundFrame(num(0), num(1), t.get(2).getChars(), 0, 0);
  } else {
    // Without a configured style the box gets a plain background sized from its font: a line
    // height of 16 gives an image of 200 by 26.
    SmartPtr<Image> background = createImage(200, m_pEditBox->getFont()->getLineHeight() + 10, false);
    background->setInsPointXY(0, 5);
    background->setSurfaceAlpha(128);
    m_pEditBox->setBackground(background);
  }

  table->addRow();
  table->addCell(2);
  table->addItem(m_pEditBox, 36);
  table->addRow();
  table->addCell(2);
  addImage(longSeparator(), 36);

  table->addRow();
  // Without a Cancel button, OK gets a cell of 2 like the rows above.
  table->addCell(m_bAllowCancel ? 1 : 2);
  m_pOkButton = makeButton("CPD_OK", ID_OK);
  table->addItem(m_pOkButton, 36);
  if (m_bAllowCancel) {
    table->addCell(1);
    table->addItem(makeButton("CPD_Cancel", ID_CANCEL), 36);
  }
  // Runs the change handler once by hand, so OK starts disabled while the box is empty. It must
  // come last because the handler uses both the edit box and the OK button.
  onCallback(ID_CHANGED, 0);
}

void CreateProfileDialog::onBecomeTop() {
  QTRACE();
  DialogMode::onBecomeTop();
  GameApp::getInstance()->showCursor(true);
}

void CreateProfileDialog::onCallback(int id, intptr_t) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (id == ID_CHANGED) {
    const String name = m_pEditBox->getText().trim();
    // The chooser also refuses names already taken; without one, any text left after trimming will
    // do.
    const bool valid = m_pSelectDialog ? m_pSelectDialog->isValidNewName(name) : name.length() > 0;
    m_pOkButton->setEnabled(valid);
    if (!m_lKeySounds.isEmpty()) app->playSample(Qel::randomElement(m_lKeySounds), false, -1);
  } else if (id == ID_OK) {
    const String name = m_pEditBox->getText().trim();
    // The profile must exist before the chooser is on top again, because its refreshList() throws
    // when the selected name is not in the list.
    m_pManager->createProfile(name.getChars());
    if (m_pSelectDialog) m_pSelectDialog->setSelectedProfile(name);
    endMode();
  } else if (id == ID_CANCEL) {
    // Escape also arrives here when there is no Cancel button, so the flag is tested again.
    if (m_bAllowCancel) endMode();
  }
}

bool CreateProfileDialog::onKeyDown(int key, int modifiers) {
  QTRACE();
  if (key == KEY_RETURN || key == KEY_KP_ENTER) {
    // The button's enabled state holds the last validity check, so Return cannot create a name
    // that OK would refuse. The key counts as handled either way.
    if (m_pOkButton->isEnabled()) onCallback(ID_OK, 0);
    return true;
  }
  if (key == KEY_ESCAPE) {
    onCallback(ID_CANCEL, 0);
    return true;
  }
  // A click beside the name field took its focus: typing gives it back.
  if (m_pEditBox && !m_pEditBox->isFocused()) {
    m_pEditBox->setFocus();
    // The key that brought the focus back is passed on, so the first keystroke is not lost.
    return m_pEditBox->onKeyDown(key, modifiers);
  }
  return false;
}

bool CreateProfileDialog::onChar(int character) {
  QTRACE();
  // With the focus in place the character is left unhandled here; otherwise the box regains the
  // focus and receives it directly.
  if (!m_pEditBox || m_pEditBox->isFocused()) return false;
  m_pEditBox->setFocus();
  return m_pEditBox->onChar(character);
}

// ---------------------------------------------------------------------------
// DeleteProfileDialog

DeleteProfileDialog::DeleteProfileDialog(SelectProfileDialog* chooser, const char* name)
    : DialogMode(true), m_sName(name ? name : ""), m_pSelectDialog(chooser) {}

DeleteProfileDialog::~DeleteProfileDialog() {}

void DeleteProfileDialog::onBeginMode() {
  QTRACE();
  __CleanupTempImages cleanup;
  GameApp* app = GameApp::getInstance();
  DialogMode::onBeginMode();
  SmartPtr<Table> table = getTable();
  table->addRow();
  addTitle("SPD_DeleteProfile", 36);
  table->addRow();
  addImage(longSeparator(), 36);
  table->addRow();
  addLabel(app->getString("SPD_ConfirmDelete"), 36);
  table->addRow();
  SmartPtr<Label> name = addLabel(m_sName.getChars(), 36);
  name->setTextColor(Color(255, 0, 0, 255));
  name->setTextAlign(36);
  table->addRow();
  addImage(longSeparator(), 36);
  SmartPtr<Table> buttons = new Table(this);
  buttons->addRow();
  buttons->addCell(1);
  buttons->addItem(makeButton("SPD_BtnConfirmDelete", ID_CONFIRM), 9);
  buttons->addCell(1);
  buttons->addItem(makeButton("SPD_BtnCancelDelete", ID_CANCEL), 9);
  table->addRow();
  table->addItem(buttons, 36);
}

void DeleteProfileDialog::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == ID_CONFIRM) {
    // The chooser deletes the profile and moves its selection before this dialog ends, so its
    // refresh on becoming top already works with the shortened list.
    m_pSelectDialog->onCallback(SelectProfileDialog::ID_DELETE_CONFIRMED, 0);
    endMode();
  } else if (id == ID_CANCEL) {
    endMode();
  }
}

bool DeleteProfileDialog::onKeyDown(int key, int) {
  QTRACE();
  if (key != KEY_ESCAPE) return false;
  onCallback(ID_CANCEL, 0);
  return true;
}

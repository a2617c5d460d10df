/*
 * Registers the support components and one data asset with the engine's type registry. The single
 * function runs straight through a list grouped by theme, with no branches and no state of its
 * own. Each entry names its type as a template argument, which is why the type headers are
 * included above. A new component therefore takes an include and a line in the matching group,
 * while a plain record such as LocalTransform, which is not a Behaviour, has no entry.
 */
#include "support/support_types.h"

#include "engine/data/type_registry.h"
#include "support/motion/artificial_gravity.h"
#include "support/motion/billboard.h"
#include "support/motion/bounce_on_enable.h"
#include "support/motion/follow_3d.h"
#include "support/motion/follow_mouse.h"
#include "support/motion/move.h"
#include "support/motion/random_animator_time.h"
#include "support/motion/reparent.h"
#include "support/motion/rotate.h"
#include "support/motion/rotate_randomly_on_enable.h"
#include "support/motion/rotator.h"
#include "support/motion/sin_move.h"
#include "support/motion/sin_rotate.h"
#include "support/motion/sin_scale.h"
#include "support/effects/particles_attractor.h"
#include "support/pause/pause.h"
#include "support/switches/activate_based_on_other.h"
#include "support/switches/activate_randomly_on_enable.h"
#include "support/switches/desk_environment_loaded.h"
#include "support/switches/destroy_in.h"
#include "support/switches/disable_on_start.h"
#include "support/switches/enable_in.h"
#include "support/switches/enable_in_claim_reward.h"
#include "support/switches/glitter_root.h"
#include "support/switches/haptic_event.h"
#include "support/switches/manual_button_audio.h"
#include "support/switches/mouse_enable.h"
#include "support/switches/player.h"
#include "support/switches/prefabs.h"
#include "support/switches/selection_base.h"
#include "support/text/csv_reader.h"
#include "support/text/text_manager.h"
#include "support/ui/auto_translate.h"
#include "support/ui/disable_auto_translate.h"
#include "support/ui/fade_canvas_group.h"
#include "support/ui/force_auto_translate.h"
#include "support/ui/hide_world_canvases.h"
#include "support/ui/image_animate_sprites.h"
#include "support/ui/image_progressor_target.h"
#include "support/ui/progressor.h"
#include "support/ui/simple_ui_animator.h"
#include "support/ui/step.h"
#include "support/ui/steps_widget.h"
#include "support/ui/text_mesh_progressor_target.h"
#include "support/ui/text_rebuild_on_enable.h"
#include "support/ui/toggle_swap_sprites.h"

void RegisterSupportTypes() {
  using engine::TypeRegistry;
  // Text tables.
  TypeRegistry::RegisterComponent<Nivo::Txt::TextManager>();
  TypeRegistry::RegisterComponent<Nivo::Bits::CSVReader>();
  // The pause.
  TypeRegistry::RegisterComponent<Pause>();
  TypeRegistry::RegisterComponent<Nivo::Effects::ParticlesAttractor>();
  // Switches, timers, markers and data holders.
  TypeRegistry::RegisterComponent<Nivo::Entities::ActivateBasedOnOther>();
  // This group mixes global types with ones from the Game namespace, so each qualifier has to
  // match the class's own declaration.
  TypeRegistry::RegisterComponent<ActivateRandomlyOnEnable>();
  TypeRegistry::RegisterComponent<MouseEnable>();
  TypeRegistry::RegisterComponent<DisableOnStart>();
  TypeRegistry::RegisterComponent<EnableIn>();
  TypeRegistry::RegisterComponent<EnableInClaimReward>();
  TypeRegistry::RegisterComponent<DestroyIn>();
  TypeRegistry::RegisterComponent<HapticEvent>();
  TypeRegistry::RegisterComponent<DeskEnvironmentLoaded>();
  TypeRegistry::RegisterComponent<Game::GlitterRoot>();
  TypeRegistry::RegisterComponent<Game::ManualButtonAudio>();
  TypeRegistry::RegisterComponent<Game::Player>();
  TypeRegistry::RegisterComponent<SelectionBase>();
  // The one entry that goes through RegisterDataAsset; every other type here is registered as a
  // component.
  TypeRegistry::RegisterDataAsset<Prefabs>();
  // Idle motion and followers.
  TypeRegistry::RegisterComponent<SinMove>();
  // SinRotate and SinScale call the static SinMove::FlatSin, so they need no SinMove component on
  // the object.
  TypeRegistry::RegisterComponent<SinRotate>();
  TypeRegistry::RegisterComponent<SinScale>();
  // Rotate rebuilds the world rotation from stored angles, while Rotator adds a turn to the
  // current one, so the two are not interchangeable.
  TypeRegistry::RegisterComponent<Rotate>();
  TypeRegistry::RegisterComponent<Rotator>();
  TypeRegistry::RegisterComponent<RotateRandomlyOnEnable>();
  // Move steps by the fixed time step, which Pause sets to 0, so it stands still during a pause.
  TypeRegistry::RegisterComponent<Move>();
  TypeRegistry::RegisterComponent<ArtificialGravity>();
  // BounceOnEnable tweens the same local scale that SinScale and a Billboard with NeutralizeScale
  // write, so they compete when they share an object.
  TypeRegistry::RegisterComponent<BounceOnEnable>();
  TypeRegistry::RegisterComponent<RandomAnimatorTime>();
  // Reparent, Follow3D and Billboard work in LateUpdate, so they see where the Update motion of
  // Rotate and Rotator has left things in that frame.
  TypeRegistry::RegisterComponent<Reparent>();
  TypeRegistry::RegisterComponent<Follow3D>();
  TypeRegistry::RegisterComponent<FollowMouse>();
  TypeRegistry::RegisterComponent<Nivo::Entities::Billboard>();
  // Self-translating labels and UI widgets.
  TypeRegistry::RegisterComponent<Nivo::UI::AutoTranslate>();
  TypeRegistry::RegisterComponent<Nivo::UI::DisableAutoTranslate>();
  TypeRegistry::RegisterComponent<Nivo::UI::ForceAutoTranslate>();
  TypeRegistry::RegisterComponent<Nivo::UI::ToggleSwapSprites>();
  // From here on the widgets are global types, unlike the Nivo::UI ones above.
  TypeRegistry::RegisterComponent<SimpleUIAnimator>();
  TypeRegistry::RegisterComponent<StepsWidget>();
  TypeRegistry::RegisterComponent<Step>();
  TypeRegistry::RegisterComponent<FadeCanvasGroup>();
  TypeRegistry::RegisterComponent<Progressor>();
  TypeRegistry::RegisterComponent<ImageProgressorTarget>();
  TypeRegistry::RegisterComponent<TextMeshProgressorTarget>();
  TypeRegistry::RegisterComponent<ImageAnimateSprites>();
  TypeRegistry::RegisterComponent<TextRebuildOnEnable>();
  TypeRegistry::RegisterComponent<HideWorldCanvases>();
}
